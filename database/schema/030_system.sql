/* Reports, company options, user profiles, the event journal, document numbers, exceptions. */

CREATE TABLE REPORTL1 (
  IDKEY        INTEGER NOT NULL,
  TEXT         VARCHAR(100) COLLATE PXW_CYRL,
  DISCRIPTION  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_REPORTL1 PRIMARY KEY (IDKEY)
);
CREATE GENERATOR REPORTL1GEN;

CREATE TABLE REPORTL2 (
  IDKEY        INTEGER NOT NULL,
  IDREPORTL1   INTEGER NOT NULL,
  TEXT         VARCHAR(100) COLLATE PXW_CYRL,
  DISCRIPTION  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_REPORTL2 PRIMARY KEY (IDKEY),
  CONSTRAINT FK_REPORTL2_L1 FOREIGN KEY (IDREPORTL1) REFERENCES REPORTL1 (IDKEY) ON DELETE CASCADE
);
CREATE GENERATOR REPORTL2GEN;

/* Templates are the report engine's own byte stream: binary blobs. */
CREATE TABLE REPORT (
  IDKEY        INTEGER NOT NULL,
  IDREPORTL2   INTEGER NOT NULL,
  TEXT         VARCHAR(100) COLLATE PXW_CYRL,
  REPORTFORM   BLOB SUB_TYPE 0,
  DISCRIPTION  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_REPORT PRIMARY KEY (IDKEY),
  CONSTRAINT FK_REPORT_L2 FOREIGN KEY (IDREPORTL2) REFERENCES REPORTL2 (IDKEY) ON DELETE CASCADE
);
CREATE GENERATOR REPORTGEN;

CREATE TABLE SYSTEMREPORT (
  IDKEY        INTEGER NOT NULL,
  TEXT         VARCHAR(40) COLLATE PXW_CYRL,
  UNITNAME     VARCHAR(40),
  REPORTFORM   BLOB SUB_TYPE 0,
  DISCRIPTION  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_SYSTEMREPORT PRIMARY KEY (IDKEY)
);
CREATE GENERATOR SYSTEMREPORTGEN;
CREATE INDEX SYSTEMREPORT_UNITNAME ON SYSTEMREPORT (UNITNAME);

/* The company-wide switches and registration data: exactly one row (see OPTIONS_ONE_ROW). */
CREATE TABLE OPTIONS (
  OP1           SMALLINT DEFAULT 1,
  OP2           SMALLINT DEFAULT 0,
  OP3           SMALLINT DEFAULT 1,
  OP4           SMALLINT DEFAULT 0,
  OP5           SMALLINT DEFAULT 1,
  OP6           SMALLINT DEFAULT 0,
  OP7           SMALLINT DEFAULT 0,
  OP8           SMALLINT DEFAULT 1,
  OP9           SMALLINT DEFAULT 1,
  OP10          SMALLINT DEFAULT 1,
  OP11          SMALLINT DEFAULT 1,
  OP12          SMALLINT DEFAULT 1,
  OP13          SMALLINT DEFAULT 0,
  OP14          SMALLINT DEFAULT 0,
  IDCURRENCY    VARCHAR(20) DEFAULT 'USD',
  TEXT          VARCHAR(100),
  ADRES         VARCHAR(100),
  PHONE         VARCHAR(40),
  CODE1         VARCHAR(20),
  CODE2         VARCHAR(20),
  CODE3         VARCHAR(20),
  LOGOIMAGE     BLOB SUB_TYPE 0,
  LOGOIMAGEEXT  VARCHAR(5),
  LOGOTEXT      BLOB SUB_TYPE 0,
  VERDATA       VARCHAR(10)
);

/* The per-user settings text, kept byte for byte (binary blob: no character set conversion). */
CREATE TABLE USERPROFILE (
  USERNAME     VARCHAR(31) DEFAULT CURRENT_USER NOT NULL,
  USERPROFILE  BLOB SUB_TYPE 0,
  CONSTRAINT PK_USERPROFILE PRIMARY KEY (USERNAME)
);

CREATE TABLE DEALERSHIP_LOG (
  IDKEY         INTEGER NOT NULL,
  IDDATELOG     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  IDUSERNAME    VARCHAR(31),
  IDUPDATENAME  VARCHAR(30),
  IDTABLE       VARCHAR(30),
  DISCRIPTION   BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_DEALERSHIP_LOG PRIMARY KEY (IDKEY)
);
CREATE GENERATOR Dealership_loggen;
CREATE INDEX DEALERSHIP_LOG_IDDATELOG ON DEALERSHIP_LOG (IDDATELOG);
/* The journal window reads one user's events of one kind in a period. */
CREATE INDEX DEALERSHIP_LOG_USER_TABLE_DATE ON DEALERSHIP_LOG (IDUSERNAME, IDTABLE, IDDATELOG);

/* Document numbers, one counter per kind; the value is the last number given out. */
CREATE GENERATOR OrderListIDNoGen;
CREATE GENERATOR OrderListRequestIDNoGen;
CREATE GENERATOR InvoiceList01IDNoGen;
CREATE GENERATOR InvoiceList02IDNoGen;
CREATE GENERATOR InvoiceList03IDNoGen;
CREATE GENERATOR InvoiceList04IDNoGen;

CREATE EXCEPTION Error_Remainder1
  'Недостаточно товара на складе: остаток не может стать отрицательным!';
CREATE EXCEPTION Error_Factor
  'Количество товара не кратно его кратности (поле "Кратность" наименования)!';
CREATE EXCEPTION Error_PriceCost
  'Цена продажи ниже себестоимости товара! Продажа ниже себестоимости запрещена в параметрах.';
CREATE EXCEPTION Error_OrderLocked
  'По заказу уже созданы расходные накладные: правка заказа запрещена в параметрах.';
CREATE EXCEPTION Error_Options
  'Таблица параметров OPTIONS содержит ровно одну строку: её можно только изменять.';
CREATE EXCEPTION Error_Rate
  'Нет курса валюты документа к валюте себестоимости на дату документа!';
/* Used inside the creating procedures only, to undo a document that came out empty. */
CREATE EXCEPTION Error_NoDocument
  'Документ не создан.';

COMMIT;

INSERT INTO OPTIONS (OP1) VALUES (1);
UPDATE OPTIONS SET VERDATA = '1.1';
COMMIT;
