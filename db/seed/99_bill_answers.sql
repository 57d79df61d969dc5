-- The bill answers' statements and the document readers of the bill tables, written once the registry
-- above is seeded (fn_bill_answer_build, fn_doc_reader_build).
select fn_bill_answer_build();
select fn_doc_reader_build();
