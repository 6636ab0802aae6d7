/* Demo company: a building-materials trader with three depots. Everything is deterministic;
   document dates are counted back from the day the database is made and kept within the
   current year, so the lists' default viewing periods show them. */

UPDATE OPTIONS SET OP1 = 1, OP2 = 0, OP3 = 1, OP4 = 1, OP5 = 1, OP6 = 0, OP7 = 0, OP8 = 1,
  OP9 = 1, OP10 = 1, OP11 = 1, OP12 = 1, OP13 = 0, OP14 = 0, IDCURRENCY = 'USD',
  TEXT = 'ООО "Вектор-Строй"', ADRES = 'г. Харьков, ул. Сумская, 45', PHONE = '+380 57 700-12-34',
  CODE1 = '32145678', CODE2 = '100234567', CODE3 = '321456720321';

INSERT INTO DEPOT (IDKEY, TEXT, ISDEL) VALUES (1, 'Центральный склад', 0);
INSERT INTO DEPOT (IDKEY, TEXT, ISDEL) VALUES (2, 'Магазин на Сумской', 0);
INSERT INTO DEPOT (IDKEY, TEXT, ISDEL) VALUES (3, 'Склад в Лозовой', 0);
SET GENERATOR DEPOTGEN TO 3;

INSERT INTO SUPPLYCATEGORY (IDKEY, TEXT, STYLE1, STYLE2, STYLE3, STYLE4, COLOR) VALUES (1, 'В наличии', 0, 0, 0, 0, 16777215);
INSERT INTO SUPPLYCATEGORY (IDKEY, TEXT, STYLE1, STYLE2, STYLE3, STYLE4, COLOR) VALUES (2, 'Под заказ, 1 неделя', 0, 1, 0, 0, 16769734);
INSERT INTO SUPPLYCATEGORY (IDKEY, TEXT, STYLE1, STYLE2, STYLE3, STYLE4, COLOR) VALUES (3, 'Под заказ, 1 месяц', 1, 0, 0, 0, 13431551);
SET GENERATOR SUPPLYCATEGORYGEN TO 3;

INSERT INTO CUSTOMERL1 (IDKEY, TEXT) VALUES (1, 'Строительные организации');
INSERT INTO CUSTOMERL1 (IDKEY, TEXT) VALUES (2, 'Магазины');
INSERT INTO CUSTOMERL1 (IDKEY, TEXT) VALUES (3, 'Частные лица');
SET GENERATOR CUSTOMERL1GEN TO 3;

INSERT INTO CUSTOMER (IDKEY, IDCUSTOMERL1, TEXT, CITY, ADRES, PHONE, EMAIL, BOSSNAME, CODE1, IDDISCOUNTCATEGORYCAL, AMOUNTLIMIT)
VALUES (1, 1, 'ЗАО "Харьковстрой"', 'Харьков', 'пр. Гагарина, 10', '+380 57 711-22-33', 'office@khstroy.example', 'Петренко И.В.', '20123456', 1, 50000);
INSERT INTO CUSTOMER (IDKEY, IDCUSTOMERL1, TEXT, CITY, ADRES, PHONE, EMAIL, BOSSNAME, CODE1, IDDISCOUNTCATEGORYCAL, AMOUNTLIMIT)
VALUES (2, 1, 'ООО "Ремонт-Сервис"', 'Полтава', 'ул. Шевченко, 3', '+380 53 250-11-00', 'remont@service.example', 'Коваленко А.С.', '20654321', 1, 20000);
INSERT INTO CUSTOMER (IDKEY, IDCUSTOMERL1, TEXT, CITY, ADRES, PHONE, EMAIL, BOSSNAME, CODE1, IDDISCOUNTCATEGORYCAL, AMOUNTLIMIT)
VALUES (3, 2, 'Магазин "Домовой"', 'Харьков', 'ул. Пушкинская, 77', '+380 57 705-44-55', 'domovoy@shop.example', 'Сидоренко Т.Н.', '30111222', 2, 10000);
INSERT INTO CUSTOMER (IDKEY, IDCUSTOMERL1, TEXT, CITY, ADRES, PHONE, EMAIL, BOSSNAME, CODE1, IDDISCOUNTCATEGORYCAL, AMOUNTLIMIT)
VALUES (4, 2, 'ЧП "Мастерок"', 'Изюм', 'ул. Соборная, 5', '+380 57 432-10-10', 'masterok@shop.example', 'Бондаренко О.П.', '30333444', 2, 0);
INSERT INTO CUSTOMER (IDKEY, IDCUSTOMERL1, TEXT, CITY, ADRES, PHONE, IDDISCOUNTCATEGORYCAL, AMOUNTLIMIT)
VALUES (5, 3, 'Иванов Сергей Петрович', 'Харьков', 'ул. Клочковская, 190, кв. 12', '+380 67 123-45-67', 3, 0);
SET GENERATOR CUSTOMERGEN TO 5;

INSERT INTO SUPPLIER (IDKEY, TEXT, TEXTADD, COUNTRY, ADRES, PHONE, EMAIL, BOSSNAME, WWW, ISDEL)
VALUES (1, 'Kraski GmbH', 'Kraski GmbH', 'Германия', 'Hamburg, Hafenstr. 12', '+49 40 123456', 'sales@kraski.example', 'H. Becker', 'www.kraski.example', 0);
INSERT INTO SUPPLIER (IDKEY, TEXT, TEXTADD, COUNTRY, ADRES, PHONE, EMAIL, BOSSNAME, WWW, ISDEL)
VALUES (2, 'ООО "Укробои"', 'Ukroboi Ltd', 'Украина', 'Киев, ул. Заводская, 4', '+380 44 200-30-40', 'info@ukroboi.example', 'Мельник В.В.', 'www.ukroboi.example', 0);
INSERT INTO SUPPLIER (IDKEY, TEXT, TEXTADD, COUNTRY, ADRES, PHONE, EMAIL, BOSSNAME, WWW, ISDEL)
VALUES (3, 'Instrument Polska', 'Instrument Polska', 'Польша', 'Wroclaw, ul. Legnicka 55', '+48 71 555-66-77', 'biuro@instrument.example', 'J. Nowak', 'www.instrument.example', 0);
SET GENERATOR SUPPLIERGEN TO 3;

COMMIT;
