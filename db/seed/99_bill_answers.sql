-- The bill answers' statements, written once the registry above is seeded (fn_bill_answer_build).
select fn_bill_answer_build();
