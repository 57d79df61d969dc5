#pragma once
// The price-tail settings both test programs round with: the latest checked setting of head office
// (WS01) selecting the administrator's department, beside settings that must not apply (an older
// checked one, a newer unchecked one, a newer checked one of another shop), and a second employee
// for a second workstation.

#include "TestDb.h"

#include <QString>

// The stored rules of a section as "begin-end:aim …" in their order.
inline QString storedRules(const QString& db, const QString& sectionId)
{
    return testdb::superValue(
               db,
               QStringLiteral("select string_agg(format('%s-%s:%s', num_begin::int, num_end::int, "
                              "aim_num::int), ' ' order by seq_no) from tbMantissaRule "
                              "where section_id = $1"),
               {sectionId})
        .toString();
}

inline const char* const kMantissaFixture = R"SQL(
set role tavaro_owner;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values ('D010102', '分店', 'D0101', 'D01', 2);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no, create_man)
values ('E2', '第二工作站', crypt('secondpass123456', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ADMIN', 'ADMIN');
insert into tbRole (role_no, role_name) values ('VIEWER', '只读');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no, create_man)
values ('E3', '只读员', crypt('thirdpass1234567', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'VIEWER', 'ADMIN');
insert into tbRoleRight (role_no, model_no, right_level, allow_run)
select 'VIEWER', m.model_no, 1, -1 from tbModel m;
-- saves here are not checked at once: the tests check them themselves
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmMantissaSetting';

insert into tbMantissaSetting (bill_no, bill_date, dept_no, check_status, check_man, check_date) values
  ('WS00', '2024-01-01', 'D010101', 1, 'ADMIN', '2024-01-01 09:00'),
  ('WS01', '2024-02-01', 'D010101', 1, 'ADMIN', '2024-02-01 09:00'),
  ('WS02', '2024-03-01', 'D010101', 0, '', null),
  ('WS03', '2024-03-01', 'D010101', 1, 'ADMIN', '2024-03-01 09:00');
insert into tbMantissaSetting_dept (bill_no, seq_no, selected, dept_no) values
  ('WS00', 1, -1, 'D010101'), ('WS01', 1, -1, 'D010101'), ('WS01', 2, 0, 'D010102'),
  ('WS02', 1, -1, 'D010101'), ('WS03', 1, 0, 'D010101'), ('WS03', 2, -1, 'D010102');
insert into tbMantissaSetting_section (bill_no, seq_no, section_id, section_begin, section_end, digital) values
  ('WS00', 1, 'OLD1',  1000, 9999, 2),
  ('WS01', 1, 'TEN',   100, 999, 1),
  ('WS01', 2, 'HUN',   1000, 9999, 2),
  ('WS01', 3, 'THO',   10000, 99999.99, 3),
  ('WS01', 4, 'BIG',   1000000, 99999999, 3),
  ('WS01', 5, 'NEG',   -9999, -1000, 2),
  ('WS02', 1, 'DRAFT', 1000, 9999, 2),
  ('WS03', 1, 'OTHER', 1000, 9999, 2);
insert into tbMantissaRule (section_id, seq_no, num_begin, num_end, aim_num) values
  ('OLD1', 1, 0, 99, 11),
  ('TEN', 1, 4, 4, 9),
  ('HUN', 1, 0, 39, 38), ('HUN', 2, 40, 79, 78), ('HUN', 3, 80, 99, 98), ('HUN', 4, 0, 99, 11),
  ('THO', 1, 0, 499, 388), ('THO', 2, 0, 999, 999),
  ('BIG', 1, 0, 999, 888),
  ('NEG', 1, -39, 0, -38),
  ('DRAFT', 1, 0, 99, 22),
  ('OTHER', 1, 0, 99, 33);
)SQL";
