// The record-dialog pages of the modules not built yet: the reports, the warehouse documents
// and the inventory. Each module moves its rows into a registration of its own (see
// URecordPages.h) as it is built.
#include "client/shell/URecordPages.h"

namespace {

using namespace RecordFields;

const TDlgField kDepotLookup =
    L(u"IDDepot", u"Подразделение", u"DepotDlg", u"Подразделения", u"Select * from Depot", true);

} // namespace

void RegisterInterimRecordPages()
{
    RegisterRecordPage(0,
                       {u"Группа отчетов", {{u"", u"Параметры", {{Memo, u"TEXT", u"Название"}}}}});
    RegisterRecordPage(1, {u"Подгруппа отчетов",
                           {{u"", u"Параметры", {E(u"TEXT", u"Название")}},
                            {u"",
                             u"Принадлежность",
                             {L(u"IDREPORTL1", u"Группа отчетов", u"ReportL1Dlg", u"Группы отчетов",
                                u"Select * from ReportL1")}}}});
    RegisterRecordPage(
        2, {u"Отчет",
            {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}},
             {u"",
              u"Принадлежность",
              {L(u"IDREPORTL2", u"Подгруппа отчетов", u"ReportL2Dlg", u"Подгруппы отчетов",
                 u"Select * from ReportL2")}}}});
    RegisterRecordPage(
        3, {u"Системный отчет",
            {{u"", u"Параметры", {E(u"TEXT", u"Название"), {Button, u"", u"Форма отчета"}}}}});
    RegisterRecordPage(17, {u"Приход",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Принадлежность", {kDepotLookup}},
                             {u"",
                              u"Дополнительно",
                              {Cur(u"IDCURRENCY", u"Валюта док."),
                               Chk(u"ISREAL", u"Включить документ в складской оборот")}}}});
    RegisterRecordPage(18, {u"Списание",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Принадлежность", {kDepotLookup}}}});
    RegisterRecordPage(
        19, {u"Перемещение", {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}});
    RegisterRecordPage(20, {u"Продажа",
                            {{u"", u"Параметры", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}},
                             {u"", u"Дополнительно", {Cur(u"IDCURRENCY", u"Валюта док.")}},
                             {u"", u"Принадлежность", {kDepotLookup}}}});
    RegisterRecordPage(29,
                       {u"Документ инвентаризации",
                        {{u"", u"Основные сведения", {D(u"IDDATE", u"Дата"), E(u"IDNO", u"№")}}}});
}
