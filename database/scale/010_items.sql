/* Benchmark data: __SCALE__ more catalogue items in a section of their own, each received once
   (100 pieces) and sold nine times (1 to 9 pieces, 45 in all), so every item has ten stock
   movements. Items come in batches of 100 that share a commodity, a receipt and nine sale
   documents.

   Everything is inserted set by set, with keys taken from the generators in ranges, and the
   bookkeeping the triggers would do row by row is done here for the whole set: each line's stock
   row and link, the documents' totals, one journal entry for the load. The transaction tells the
   booking triggers so through the context variable VORTA_BULK, which they honour for SYSDBA
   only. The stock rule holds by construction: every sale is dated after its receipt and the
   nine sales take 45 of the 100. */

SET TERM ^ ;

EXECUTE BLOCK AS
DECLARE VARIABLE Total INTEGER = __SCALE__;
DECLARE VARIABLE Batches INTEGER;
DECLARE VARIABLE L0 INTEGER;
DECLARE VARIABLE L1 INTEGER;
DECLARE VARIABLE L2 INTEGER;
DECLARE VARIABLE Depot INTEGER;
DECLARE VARIABLE Customer INTEGER;
DECLARE VARIABLE D DATE;
DECLARE VARIABLE Commodity0 INTEGER;
DECLARE VARIABLE Item0 INTEGER;
DECLARE VARIABLE Receipt0 INTEGER;
DECLARE VARIABLE Sale0 INTEGER;
DECLARE VARIABLE Stock0 INTEGER;
DECLARE VARIABLE ReceiptLine0 INTEGER;
DECLARE VARIABLE SaleLine0 INTEGER;
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE K INTEGER;
DECLARE VARIABLE Price NUMERIC(15,2);
BEGIN
  /* The booking triggers leave their work to this block for SYSDBA only (vorta-db says so). */
  IF (CURRENT_USER <> 'SYSDBA') THEN EXIT;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'VORTA_BULK', '1');
  Batches = (Total + 99) / 100;
  D = DATEADD(-EXTRACT(YEARDAY FROM CURRENT_DATE) DAY TO CURRENT_DATE);
  SELECT FIRST 1 IDKEY FROM DEPOT ORDER BY IDKEY INTO :Depot;
  IF (Depot IS NULL) THEN
    INSERT INTO DEPOT (TEXT, ISDEL) VALUES ('Склад', 0) RETURNING IDKEY INTO :Depot;
  SELECT FIRST 1 IDKEY FROM CUSTOMER ORDER BY IDKEY INTO :Customer;
  IF (Customer IS NULL) THEN
    INSERT INTO CUSTOMER (TEXT, AMOUNTLIMIT) VALUES ('Покупатель', 0) RETURNING IDKEY INTO :Customer;
  INSERT INTO COMMODITYL0 (TEXT, ISDEL) VALUES ('Массовый каталог', 0) RETURNING IDKEY INTO :L0;
  INSERT INTO COMMODITYL1 (IDCOMMODITYL0, TEXT, ISDEL) VALUES (:L0, 'Группа', 0) RETURNING IDKEY INTO :L1;
  INSERT INTO COMMODITYL2 (IDCOMMODITYL1, TEXT, ISDEL) VALUES (:L1, 'Подгруппа', 0) RETURNING IDKEY INTO :L2;

  /* The first key of each range this load takes. */
  Commodity0 = GEN_ID(COMMODITYGEN, Batches) - Batches + 1;
  Item0 = GEN_ID(COMMODITYDETAILSGEN, Total) - Total + 1;
  Receipt0 = GEN_ID(INVOICE01GEN, Batches) - Batches + 1;
  Sale0 = GEN_ID(INVOICE04GEN, 9 * Batches) - 9 * Batches + 1;
  Stock0 = GEN_ID(REMAINDERGEN, 10 * Total) - 10 * Total + 1;
  ReceiptLine0 = GEN_ID(DEALERSHIP01GEN, Total) - Total + 1;
  SaleLine0 = GEN_ID(DEALERSHIP04GEN, 9 * Total) - 9 * Total + 1;

  /* The commodities and items themselves, one statement each. */
  N = 0;
  WHILE (N < Batches) DO
  BEGIN
    INSERT INTO COMMODITY (IDKEY, IDCOMMODITYL2, TEXT, IDMEASURE, IDCURRENCY, FACTOR, ISGROUP, ISDEL)
    VALUES (:Commodity0 + :N, :L2, 'Товары ' || (:N + 1), 'Штука', 'USD', 0, 0, 0);
    N = N + 1;
  END
  N = 0;
  WHILE (N < Total) DO
  BEGIN
    Price = 1 + MOD((N + 1) * 31, 500) / 4.0;
    INSERT INTO COMMODITYDETAILS (IDKEY, IDCOMMODITY, CODEOWNER, TEXT, IDMEASURE, IDCURRENCY, FACTOR,
                                  PRICEPRIVATE, PRICEOWNER, ISDEL)
    VALUES (:Item0 + :N, :Commodity0 + :N / 100, 'M-' || (:N + 1), 'Товар массовый ' || (:N + 1), 'Штука', 'USD', 0,
            :Price, :Price * 1.3, 0);
    N = N + 1;
  END

  INSERT INTO INVOICE01 (IDKEY, IDDATE, IDNO, IDCURRENCY, IDDEPOT, ISREAL)
  SELECT IDKEY - :Commodity0 + :Receipt0, :D, 'M' || ((IDKEY - :Commodity0) * 100), 'USD', :Depot, 1
    FROM COMMODITY WHERE IDKEY BETWEEN :Commodity0 AND :Commodity0 + :Batches - 1;

  /* The nine sale documents of each batch, their stock rows and lines, one set per sale. */
  K = 1;
  WHILE (K <= 9) DO
  BEGIN
    INSERT INTO INVOICE04 (IDKEY, IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT)
    SELECT :Sale0 + (IDKEY - :Commodity0) * 9 + :K - 1, :D + :K, 'M' || ((IDKEY - :Commodity0) * 100) || '-' || :K,
           'USD', :Customer, :Depot
      FROM COMMODITY WHERE IDKEY BETWEEN :Commodity0 AND :Commodity0 + :Batches - 1;
    K = K + 1;
  END

  /* Ten stock rows per item (K 0 the receipt, 1 to 9 the sales), then the lines that own them. */
  K = 0;
  WHILE (K <= 9) DO
  BEGIN
    INSERT INTO REMAINDER (IDKEY, IDDATE, IDDEPOT, IDCOMMODITYDETAILS, PRICEOWNER, IDCOLOR, QUANTITY, QUANTITYIN,
                           BACKLOG, IDTABLE)
    SELECT :Stock0 + (IDKEY - :Item0) * 10 + :K, :D + :K, :Depot, IDKEY, PRICEPRIVATE, 0,
           IIF(:K = 0, 100, -:K), 0, 0, IIF(:K = 0, 1, 4)
      FROM COMMODITYDETAILS WHERE IDKEY BETWEEN :Item0 AND :Item0 + :Total - 1;
    K = K + 1;
  END

  INSERT INTO DEALERSHIP01 (IDKEY, IDINVOICE01, IDREMAINDER, IDDATE, IDCOMMODITYDETAILS, IDCURRENCY, IDDEPOT, IDCOLOR,
                            PRICEORIGINAL, PRICEOWNER, QUANTITY)
  SELECT :ReceiptLine0 + (IDKEY - :Item0), :Receipt0 + (IDKEY - :Item0) / 100, :Stock0 + (IDKEY - :Item0) * 10,
         :D, IDKEY, 'USD', :Depot, 0, PRICEPRIVATE, PRICEPRIVATE, 100
    FROM COMMODITYDETAILS WHERE IDKEY BETWEEN :Item0 AND :Item0 + :Total - 1;

  K = 1;
  WHILE (K <= 9) DO
  BEGIN
    INSERT INTO DEALERSHIP04 (IDKEY, IDINVOICE04, IDREMAINDER, IDDATE, IDCOMMODITYDETAILS, IDCURRENCY, IDDEPOT, IDCOLOR,
                              IDCOLORSALE, PRICEOWNER, PRICEPLANE, PRICESALE, DISCOUNT, QUANTITY, BACKLOG)
    SELECT :SaleLine0 + (IDKEY - :Item0) * 9 + :K - 1, :Sale0 + ((IDKEY - :Item0) / 100) * 9 + :K - 1,
           :Stock0 + (IDKEY - :Item0) * 10 + :K, :D + :K, IDKEY, 'USD', :Depot, 0, 0, PRICEPRIVATE,
           PRICEOWNER, PRICEOWNER, 0, :K, 0
      FROM COMMODITYDETAILS WHERE IDKEY BETWEEN :Item0 AND :Item0 + :Total - 1;
    K = K + 1;
  END

  /* The documents' totals, as the line triggers keep them. */
  UPDATE INVOICE01 H SET
    AMOUNTORIGINAL_EXACT = (SELECT SUM(QUANTITY * PRICEORIGINAL) FROM DEALERSHIP01 WHERE IDINVOICE01 = H.IDKEY),
    AMOUNTOWNER_EXACT = (SELECT SUM(QUANTITY * PRICEOWNER) FROM DEALERSHIP01 WHERE IDINVOICE01 = H.IDKEY)
   WHERE IDKEY BETWEEN :Receipt0 AND :Receipt0 + :Batches - 1;
  UPDATE INVOICE01 SET AMOUNTORIGINAL = AMOUNTORIGINAL_EXACT, AMOUNTOWNER = AMOUNTOWNER_EXACT
   WHERE IDKEY BETWEEN :Receipt0 AND :Receipt0 + :Batches - 1;
  UPDATE INVOICE04 H SET
    AMOUNTOWNER_EXACT = (SELECT SUM(QUANTITY * PRICEOWNER) FROM DEALERSHIP04 WHERE IDINVOICE04 = H.IDKEY),
    AMOUNTSALE1_EXACT = (SELECT SUM(QUANTITY * PRICESALE) FROM DEALERSHIP04 WHERE IDINVOICE04 = H.IDKEY)
   WHERE IDKEY BETWEEN :Sale0 AND :Sale0 + 9 * :Batches - 1;
  UPDATE INVOICE04 SET AMOUNTOWNER = AMOUNTOWNER_EXACT, AMOUNTSALE1 = AMOUNTSALE1_EXACT
   WHERE IDKEY BETWEEN :Sale0 AND :Sale0 + 9 * :Batches - 1;

  /* One journal entry for the whole load instead of one per stock row. */
  INSERT INTO DEALERSHIP_LOG (IDDATELOG, IDUSERNAME, IDUPDATENAME, IDTABLE, DISCRIPTION)
  VALUES ('NOW', USER, 'Добавление', 'Приход',
          'Массовые данные: ' || :Total || ' наименований, ' || :Batches || ' приходов и '
          || (9 * :Batches) || ' накладных продажи, ' || (10 * :Total) || ' движений товара');
  RDB$SET_CONTEXT('USER_TRANSACTION', 'VORTA_BULK', NULL);
END^

SET TERM ; ^

COMMIT;
