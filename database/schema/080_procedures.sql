/* Document creation from orders, and the procedures of the report templates.
   The creating procedures run in the caller's transaction (the client's stock-locking one);
   a refusal returns null and leaves nothing behind, a broken rule raises its exception. */

SET TERM ^ ;

/* What a customer owes in the system currency on a date: sales and reservations made to it
   less its payments, each converted at the rate in force on its own date. Null when a rate is
   missing, since the debt cannot then be known. */
CREATE PROCEDURE SP_CUSTOMERDEBT (FIDCUSTOMER INTEGER, FIDDATE DATE)
RETURNS (DEBT DOUBLE PRECISION)
AS
DECLARE VARIABLE LSystemCurrency VARCHAR(20);
DECLARE VARIABLE LCurrency VARCHAR(20);
DECLARE VARIABLE LDate DATE;
DECLARE VARIABLE LAmount NUMERIC(18,2);
DECLARE VARIABLE LRate DOUBLE PRECISION;
BEGIN
  SELECT COALESCE(IDCURRENCY, 'USD') FROM OPTIONS INTO :LSystemCurrency;
  DEBT = 0;
  FOR SELECT IDCURRENCY, IDDATE, COALESCE(AMOUNTSALE1, 0) + COALESCE(AMOUNTSALE2, 0) FROM INVOICE04
       WHERE IDCUSTOMER = :FIDCUSTOMER AND IDDATE <= :FIDDATE
      UNION ALL
      SELECT IDCURRENCY, IDDATE, -COALESCE(AMOUNT, 0) FROM ORDERMONEY
       WHERE IDCUSTOMER = :FIDCUSTOMER AND IDDATE <= :FIDDATE
      INTO :LCurrency, :LDate, :LAmount DO
  BEGIN
    EXECUTE PROCEDURE SP_GETRATE LCurrency, LSystemCurrency, LDate RETURNING_VALUES :LRate;
    IF (LRate IS NULL) THEN
    BEGIN
      DEBT = NULL;
      EXIT;
    END
    DEBT = DEBT + LAmount * LRate;
  END
END^

/* A sale document (or a reservation, FBackLog = 1) from the order lines not yet issued or
   reserved: each line takes the stock of its mark at the chosen depot on the document's date,
   oldest lots first, as far as it goes (in multiples of the item's FACTOR while OP5 is on).
   Null when the order is missing or an estimate, when nothing is left to issue, when the depot
   has no stock for it on that date, or when OP13 is on and the customer's debt would pass its
   AMOUNTLIMIT (0 = no limit). */
CREATE PROCEDURE SP_CreateSaleInvoice (
  FIDOrderList INTEGER, FIDCustomer INTEGER, FIDDepot INTEGER, FIDDate DATE,
  FIDCurrency VARCHAR(20), FIDNo VARCHAR(20), FBackLog INTEGER)
RETURNS (NEWIDINVOICE04 INTEGER)
AS
DECLARE VARIABLE LInvoice INTEGER;
DECLARE VARIABLE LLines INTEGER;
DECLARE VARIABLE LLine INTEGER;
DECLARE VARIABLE LItem INTEGER;
DECLARE VARIABLE LColor SMALLINT;
DECLARE VARIABLE LPricePlane NUMERIC(15,2);
DECLARE VARIABLE LPriceSale NUMERIC(15,2);
DECLARE VARIABLE LDiscount NUMERIC(15,2);
DECLARE VARIABLE LNeed NUMERIC(15,2);
DECLARE VARIABLE LFactor NUMERIC(15,2);
DECLARE VARIABLE LLotPrice NUMERIC(15,2);
DECLARE VARIABLE LLotStock NUMERIC(18,2);
DECLARE VARIABLE LTake NUMERIC(15,2);
DECLARE VARIABLE LOp5 SMALLINT;
DECLARE VARIABLE LBackLog SMALLINT;
DECLARE VARIABLE LCalculated SMALLINT;
DECLARE VARIABLE LLimit NUMERIC(15,2);
DECLARE VARIABLE LDebt DOUBLE PRECISION;
BEGIN
  NEWIDINVOICE04 = NULL;
  IF (FIDOrderList IS NULL OR FIDCustomer IS NULL OR FIDDepot IS NULL OR FIDDate IS NULL) THEN EXIT;
  LCalculated = NULL;
  SELECT COALESCE(ISCALCULATED, 0) FROM ORDERLIST WHERE IDKEY = :FIDOrderList INTO :LCalculated;
  IF (LCalculated IS NULL OR LCalculated <> 0) THEN EXIT;
  /* Nothing left to issue or no stock for it at the depot on the date: refuse before the
     document takes a number (the counter is not transactional). */
  IF (NOT EXISTS (SELECT * FROM ORDERCONTENT C
                  WHERE C.IDORDERLIST = :FIDOrderList AND C.QUANTITY - C.QUANTITYDEPOT1 - C.QUANTITYDEPOT2 > 0
                    AND (SELECT SUM(R.QUANTITY) FROM REMAINDER R
                         WHERE R.IDCOMMODITYDETAILS = C.IDCOMMODITYDETAILS AND R.IDDEPOT = :FIDDepot
                           AND R.IDCOLOR = COALESCE(C.IDCOLOR, 0)
                           AND ((R.IDDATE <= :FIDDate AND R.QUANTITY > 0) OR R.QUANTITY < 0)) > 0)) THEN EXIT;
  LBackLog = IIF(COALESCE(FBackLog, 0) <> 0, 1, 0);
  SELECT COALESCE(OP5, 0) FROM OPTIONS INTO :LOp5;

  /* The work runs in an inner block: when the handler of the outer one takes Error_NoDocument,
     the engine undoes everything the inner block wrote. */
  BEGIN
    BEGIN
      INSERT INTO INVOICE04 (IDDATE, IDNO, IDCURRENCY, IDCUSTOMER, IDDEPOT, IDCALCULATION, USERNAME)
      VALUES (:FIDDate, :FIDNo, :FIDCurrency, :FIDCustomer, :FIDDepot, :FIDOrderList, CURRENT_USER)
      RETURNING IDKEY INTO :LInvoice;
      LLines = 0;
      FOR SELECT C.IDKEY, C.IDCOMMODITYDETAILS, COALESCE(C.IDCOLOR, 0), C.PRICEPLANE, C.PRICESALE,
                 C.DISCOUNT, C.QUANTITY - C.QUANTITYDEPOT1 - C.QUANTITYDEPOT2, COALESCE(D.FACTOR, 0)
            FROM ORDERCONTENT C JOIN COMMODITYDETAILS D ON D.IDKEY = C.IDCOMMODITYDETAILS
           WHERE C.IDORDERLIST = :FIDOrderList AND C.QUANTITY - C.QUANTITYDEPOT1 - C.QUANTITYDEPOT2 > 0
           ORDER BY C.IDKEY
            INTO :LLine, :LItem, :LColor, :LPricePlane, :LPriceSale, :LDiscount, :LNeed, :LFactor DO
      BEGIN
        FOR SELECT PRICEOWNER, SUM(QUANTITY) FROM REMAINDER
             WHERE IDCOMMODITYDETAILS = :LItem AND IDDEPOT = :FIDDepot AND IDCOLOR = :LColor
               AND ((IDDATE <= :FIDDate AND QUANTITY > 0) OR QUANTITY < 0)
             GROUP BY PRICEOWNER
            HAVING SUM(QUANTITY) > 0
             ORDER BY MIN(IIF(QUANTITY > 0, IDDATE, NULL)), PRICEOWNER
              INTO :LLotPrice, :LLotStock DO
        BEGIN
          IF (LNeed <= 0) THEN LEAVE;
          /* Not what an earlier-dated withdrawal of the lot still relies on. */
          EXECUTE PROCEDURE SP_STOCKFREE FIDDate, FIDDepot, LItem, LLotPrice, LColor RETURNING_VALUES :LLotStock;
          LTake = IIF(LLotStock < LNeed, LLotStock, LNeed);
          IF (LOp5 = 1 AND LFactor > 0) THEN LTake = f_truncate(LTake / LFactor) * LFactor;
          IF (LTake > 0) THEN
          BEGIN
            INSERT INTO DEALERSHIP04 (IDINVOICE04, IDORDERCONTENT, IDDATE, IDCOMMODITYDETAILS, IDCURRENCY,
                                      IDDEPOT, IDCOLOR, IDCOLORSALE, PRICEOWNER, PRICEPLANE, PRICESALE,
                                      DISCOUNT, QUANTITY, BACKLOG)
            VALUES (:LInvoice, :LLine, :FIDDate, :LItem, :FIDCurrency, :FIDDepot, :LColor, :LColor,
                    :LLotPrice, :LPricePlane, :LPriceSale, :LDiscount, :LTake, :LBackLog);
            LNeed = LNeed - LTake;
            LLines = LLines + 1;
          END
        END
    END
    IF (LLines = 0) THEN EXCEPTION Error_NoDocument;

    IF ((SELECT OP13 FROM OPTIONS) = 1) THEN
    BEGIN
      SELECT COALESCE(AMOUNTLIMIT, 0) FROM CUSTOMER WHERE IDKEY = :FIDCustomer INTO :LLimit;
      IF (LLimit > 0) THEN
      BEGIN
        EXECUTE PROCEDURE SP_CUSTOMERDEBT FIDCustomer, FIDDate RETURNING_VALUES :LDebt;
        IF (LDebt IS NULL OR LDebt > LLimit) THEN EXCEPTION Error_NoDocument;
      END
    END
    NEWIDINVOICE04 = LInvoice;
    END
    WHEN EXCEPTION Error_NoDocument DO
      NEWIDINVOICE04 = NULL;
  END
END^

/* A goods receipt from the supply order lines not yet received in full: each takes the actual
   quantity (QUANTITYORIGINAL, else the ordered one) less what was received, at the line's
   prices; the stock cost (PRICEOWNER) is the line's cost converted into the system currency at
   the rate in force on the receipt's date (Error_Rate without one). Null when the order is
   missing or nothing is left to receive. */
CREATE PROCEDURE SP_CreateInputInvoice (
  FIDOrderList INTEGER, FIDSupplier INTEGER, FIDDepot INTEGER, FIDDate DATE,
  FIDCurrency VARCHAR(20), FIDNo VARCHAR(20))
RETURNS (NEWIDINVOICE01 INTEGER)
AS
DECLARE VARIABLE LInvoice INTEGER;
DECLARE VARIABLE LLines INTEGER;
DECLARE VARIABLE LSystemCurrency VARCHAR(20);
DECLARE VARIABLE LRate DOUBLE PRECISION;
BEGIN
  NEWIDINVOICE01 = NULL;
  IF (FIDOrderList IS NULL OR FIDSupplier IS NULL OR FIDDepot IS NULL OR FIDDate IS NULL) THEN EXIT;
  IF (NOT EXISTS (SELECT * FROM ORDERLISTREQUEST WHERE IDKEY = :FIDOrderList)) THEN EXIT;
  IF (NOT EXISTS (SELECT * FROM ORDERCONTENTREQUEST
                  WHERE IDORDERLISTREQUEST = :FIDOrderList
                    AND COALESCE(NULLIF(QUANTITYORIGINAL, 0), QUANTITY) - QUANTITYDEPOT > 0)) THEN EXIT;
  SELECT COALESCE(IDCURRENCY, 'USD') FROM OPTIONS INTO :LSystemCurrency;
  EXECUTE PROCEDURE SP_GETRATE FIDCurrency, LSystemCurrency, FIDDate RETURNING_VALUES :LRate;
  IF (LRate IS NULL) THEN EXCEPTION Error_Rate;

  BEGIN
    BEGIN
      INSERT INTO INVOICE01 (IDDATE, IDNO, IDCURRENCY, IDSUPPLIER, IDDEPOT, IDORDERLIST, ISREAL, USERNAME)
      VALUES (:FIDDate, :FIDNo, :FIDCurrency, :FIDSupplier, :FIDDepot, :FIDOrderList, 1, CURRENT_USER)
      RETURNING IDKEY INTO :LInvoice;
      INSERT INTO DEALERSHIP01 (IDINVOICE01, IDORDERCONTENTREQUEST, IDDATE, IDCOMMODITYDETAILS, IDCURRENCY,
                                IDDEPOT, IDCOLOR, PRICEORIGINAL, PRICEOWNER, PRICECOST, PRICEEXPECT,
                                DISCOUNTEXPECT, QUANTITY, SALEDISCOUNT, TRANSPORTDUTIES, CUSTOMERDUTIES, TAXDUTIES)
      SELECT :LInvoice, IDKEY, :FIDDate, IDCOMMODITYDETAILS, :FIDCurrency, :FIDDepot, COALESCE(IDCOLOR, 0),
             PRICEORIGINAL, CAST(COALESCE(NULLIF(PRICECOST, 0), PRICEORIGINAL) * :LRate AS NUMERIC(15,2)),
             COALESCE(NULLIF(PRICECOST, 0), PRICEORIGINAL), PRICEEXPECT, DISCOUNTEXPECT,
             COALESCE(NULLIF(QUANTITYORIGINAL, 0), QUANTITY) - QUANTITYDEPOT,
             SALEDISCOUNT, TRANSPORTDUTIES, CUSTOMERDUTIES, TAXDUTIES
        FROM ORDERCONTENTREQUEST
       WHERE IDORDERLISTREQUEST = :FIDOrderList
         AND COALESCE(NULLIF(QUANTITYORIGINAL, 0), QUANTITY) - QUANTITYDEPOT > 0
       ORDER BY IDKEY;
      LLines = ROW_COUNT;
      IF (LLines = 0) THEN EXCEPTION Error_NoDocument;
      NEWIDINVOICE01 = LInvoice;
    END
    WHEN EXCEPTION Error_NoDocument DO
      NEWIDINVOICE01 = NULL;
  END
END^

/* Report: each customer's orders (real ones, with their additional costs), issued amounts and
   payments per currency up to a date (null = all), and the balance payments less orders.
   FIDCUSTOMER null gives every customer. */
CREATE PROCEDURE SP_GETCUSTOMERBALANS (FIDCUSTOMER INTEGER, FIDDATE DATE)
RETURNS (IDCUSTOMER INTEGER, CUSTOMERTEXT VARCHAR(100), IDCURRENCY VARCHAR(20),
         AMOUNTORDER NUMERIC(18,2), AMOUNTSALE NUMERIC(18,2), AMOUNTPAY NUMERIC(18,2),
         BALANS NUMERIC(18,2))
AS
BEGIN
  FOR SELECT C.IDKEY, C.TEXT, X.CUR, SUM(X.AORDER), SUM(X.ASALE), SUM(X.APAY)
        FROM CUSTOMER C
        JOIN (SELECT IDCUSTOMER, IDCURRENCY AS CUR,
                     COALESCE(AMOUNT, 0) + COALESCE(AMOUNTADD, 0) AS AORDER,
                     COALESCE(AMOUNTDEPOT1, 0) AS ASALE, CAST(0 AS NUMERIC(15,2)) AS APAY
                FROM ORDERLIST
               WHERE COALESCE(ISCALCULATED, 0) = 0 AND (:FIDDATE IS NULL OR IDDATE <= :FIDDATE)
              UNION ALL
              SELECT IDCUSTOMER, IDCURRENCY, 0, 0, COALESCE(AMOUNT, 0)
                FROM ORDERMONEY
               WHERE (:FIDDATE IS NULL OR IDDATE <= :FIDDATE)) X ON X.IDCUSTOMER = C.IDKEY
       WHERE (:FIDCUSTOMER IS NULL OR C.IDKEY = :FIDCUSTOMER)
       GROUP BY C.IDKEY, C.TEXT, X.CUR
       ORDER BY C.TEXT, X.CUR
        INTO :IDCUSTOMER, :CUSTOMERTEXT, :IDCURRENCY, :AMOUNTORDER, :AMOUNTSALE, :AMOUNTPAY DO
  BEGIN
    BALANS = AMOUNTPAY - AMOUNTORDER;
    SUSPEND;
  END
END^

/* Report: profit of the sales (reservations left out) dated within a period: the sold amount in
   the document currency and in the system currency (rate in force on the document's date; null
   when there is none), the cost of the goods sold, and the profit in the system currency. */
CREATE PROCEDURE SP_GETPROFIT (FDATESTART DATE, FDATEEND DATE)
RETURNS (IDINVOICE04 INTEGER, IDDATE DATE, IDNO VARCHAR(20), IDCUSTOMER INTEGER,
         CUSTOMERTEXT VARCHAR(100), IDDEPOT INTEGER, IDCURRENCY VARCHAR(20),
         AMOUNTSALE NUMERIC(18,2), RATE DOUBLE PRECISION, AMOUNTSALEOWNER NUMERIC(18,2),
         AMOUNTOWNER NUMERIC(18,2), PROFIT NUMERIC(18,2))
AS
DECLARE VARIABLE LSystemCurrency VARCHAR(20);
BEGIN
  SELECT COALESCE(IDCURRENCY, 'USD') FROM OPTIONS INTO :LSystemCurrency;
  FOR SELECT I.IDKEY, I.IDDATE, I.IDNO, I.IDCUSTOMER, C.TEXT, I.IDDEPOT, I.IDCURRENCY,
             SUM(D.QUANTITY * D.PRICESALE), SUM(D.QUANTITY * D.PRICEOWNER)
        FROM INVOICE04 I
        JOIN DEALERSHIP04 D ON D.IDINVOICE04 = I.IDKEY AND D.BACKLOG = 0
        LEFT JOIN CUSTOMER C ON C.IDKEY = I.IDCUSTOMER
       WHERE I.IDDATE BETWEEN :FDATESTART AND :FDATEEND
       GROUP BY I.IDKEY, I.IDDATE, I.IDNO, I.IDCUSTOMER, C.TEXT, I.IDDEPOT, I.IDCURRENCY
       ORDER BY I.IDDATE, I.IDKEY
        INTO :IDINVOICE04, :IDDATE, :IDNO, :IDCUSTOMER, :CUSTOMERTEXT, :IDDEPOT, :IDCURRENCY,
             :AMOUNTSALE, :AMOUNTOWNER DO
  BEGIN
    EXECUTE PROCEDURE SP_GETRATE IDCURRENCY, LSystemCurrency, IDDATE RETURNING_VALUES :RATE;
    AMOUNTSALEOWNER = AMOUNTSALE * RATE;
    PROFIT = AMOUNTSALEOWNER - AMOUNTOWNER;
    SUSPEND;
  END
END^

SET TERM ; ^

COMMIT;
