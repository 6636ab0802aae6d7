/* The stock rules on REMAINDER. Stock of an item at a depot, owner price and mark on a date D
   is the sum of QUANTITY over the rows of that item, depot, price and mark that are receipts
   dated on or before D or withdrawals of any date. The rules keep it from going below zero
   (OPTIONS.OP1) and keep quantities multiples of the item's FACTOR (OPTIONS.OP5) for every
   booking: REMAINDER_UPDATE_01 for changed rows (the form the client's upgrade installs),
   REMAINDER_INSERT_01 for new rows, and REMAINDER_STOCK_AIUD for every change that can lower a
   lot. Every change is written to the journal DEALERSHIP_LOG.

   A stock check reads committed rows only, so two transactions booking the same lot at once
   would each find the stock still there. REMAINDER_STOCK_AIUD therefore first takes the lock
   row of the item and depot in REMAINDERLOCK and only then counts: a second booking of that
   item and depot waits for the first transaction to end and then counts what it left (a
   waiting read-committed transaction), or is refused at once with Error_RemainderLock (one
   that does not wait, such as a document window's). The lock is taken after the row is
   written, so every booking takes REMAINDER before REMAINDERLOCK, as the client's stock-locking
   transaction (which reserves REMAINDER when it starts) does: the two never wait for each
   other in a circle. */

SET TERM ^ ;

/* Text of one stock row for the journal: date, depot, item, mark, cost, quantity. */
CREATE PROCEDURE SP_REMAINDERLOGTEXT (
  FIDDATE DATE, FIDDEPOT INTEGER, FIDCOMMODITYDETAILS INTEGER, FIDCOLOR SMALLINT,
  FPRICEOWNER NUMERIC(15,2), FQUANTITY NUMERIC(15,2))
RETURNS (LOGTEXT VARCHAR(480))
AS
DECLARE VARIABLE CR VARCHAR(1);
BEGIN
  CR = ASCII_CHAR(13);
  LOGTEXT =
       '          Дата - ' || COALESCE(CAST(FIDDATE AS CHAR(10)), '') || CR
    || ' Подразделение - ' || COALESCE((SELECT TEXT FROM DEPOT WHERE IDKEY = :FIDDEPOT), '') || CR
    || '  Наименование -(' || COALESCE((SELECT CODEOWNER FROM COMMODITYDETAILS WHERE IDKEY = :FIDCOMMODITYDETAILS), '')
    || ') ' || COALESCE((SELECT TEXT FROM COMMODITYDETAILS WHERE IDKEY = :FIDCOMMODITYDETAILS), '') || CR
    || '  Тип поставки - ' || IIF(FIDCOLOR = 0, 'Красный', 'Синий') || CR
    || ' Себестоимость - ' || COALESCE(CAST(FPRICEOWNER AS CHAR(18)), '') || CR
    || '    Количество - ' || COALESCE(CAST(FQUANTITY AS CHAR(18)), '');
END^

/* The journal's name of a document kind; null for a kind the journal does not track. */
CREATE PROCEDURE SP_KINDTEXT (FIDTABLE SMALLINT)
RETURNS (KINDTEXT VARCHAR(30))
AS
BEGIN
  KINDTEXT = DECODE(FIDTABLE, 1, 'Приход', 2, 'Списание', 3, 'Перемещение', 4, 'Продажа');
END^

/* Stock of one lot on a date by the stock rule. */
CREATE PROCEDURE SP_STOCK (
  FIDDATE DATE, FIDDEPOT INTEGER, FIDCOMMODITYDETAILS INTEGER, FPRICEOWNER NUMERIC(15,2),
  FIDCOLOR SMALLINT)
RETURNS (QUANTITY NUMERIC(18,2))
AS
BEGIN
  SELECT SUM(QUANTITY) FROM REMAINDER
   WHERE IDDEPOT = :FIDDEPOT AND IDCOMMODITYDETAILS = :FIDCOMMODITYDETAILS
     AND PRICEOWNER = :FPRICEOWNER AND IDCOLOR = :FIDCOLOR
     AND ((IDDATE <= :FIDDATE AND QUANTITY > 0) OR QUANTITY < 0)
    INTO :QUANTITY;
  QUANTITY = COALESCE(QUANTITY, 0);
END^

/* The item and depot of a refused booking, for its message. */
CREATE PROCEDURE SP_STOCKPLACE (FIDDEPOT INTEGER, FIDCOMMODITYDETAILS INTEGER)
RETURNS (PLACETEXT VARCHAR(300))
AS
BEGIN
  PLACETEXT = 'Товар: ('
    || COALESCE((SELECT CODEOWNER FROM COMMODITYDETAILS WHERE IDKEY = :FIDCOMMODITYDETAILS), '') || ') '
    || COALESCE((SELECT TEXT FROM COMMODITYDETAILS WHERE IDKEY = :FIDCOMMODITYDETAILS), '')
    || '; склад: ' || COALESCE((SELECT TEXT FROM DEPOT WHERE IDKEY = :FIDDEPOT), '') || '.';
END^

/* Refuses a booking: raises the named exception (Error_Remainder1, Error_Factor,
   Error_RemainderLock, Error_PriceCost or Error_Rate) with its own text followed by the item
   and depot, so that the user sees which line was refused. The texts repeat the exceptions'
   own: an exception's stored message has no character set of its own, so reading it back
   here would depend on the connection that created the exception. */
CREATE PROCEDURE SP_REFUSE (FEXCEPTION VARCHAR(31), FIDDEPOT INTEGER, FIDCOMMODITYDETAILS INTEGER)
AS
DECLARE VARIABLE LPlace VARCHAR(300);
BEGIN
  FEXCEPTION = UPPER(FEXCEPTION);
  EXECUTE PROCEDURE SP_STOCKPLACE FIDDEPOT, FIDCOMMODITYDETAILS RETURNING_VALUES :LPlace;
  LPlace = ' ' || COALESCE(LPlace, '');
  IF (FEXCEPTION = 'ERROR_REMAINDER1') THEN EXCEPTION Error_Remainder1
    'Недостаточно товара на складе: остаток не может стать отрицательным!' || LPlace;
  IF (FEXCEPTION = 'ERROR_FACTOR') THEN EXCEPTION Error_Factor
    'Количество товара не кратно его кратности (поле "Кратность" наименования)!' || LPlace;
  IF (FEXCEPTION = 'ERROR_PRICECOST') THEN EXCEPTION Error_PriceCost
    'Цена продажи ниже себестоимости товара! Продажа ниже себестоимости запрещена в параметрах.'
    || LPlace;
  IF (FEXCEPTION = 'ERROR_RATE') THEN EXCEPTION Error_Rate
    'Нет курса валюты документа к валюте себестоимости на дату документа!' || LPlace;
  EXCEPTION Error_RemainderLock
    'Остаток товара изменен другим пользователем. Повторите операцию.' || LPlace;
END^

/* Takes the stock lock of an item at a depot until the transaction ends. The row is made by
   the first booking there. A transaction that waited for another one holding the row (or making
   it at the same moment) meets an update conflict or the other's key once that one has
   committed; the row is then free and is taken on the next try, and the stock counted next
   includes what the other booked. A transaction that does not wait meets the conflict at
   once and again on every try, and so does a snapshot transaction whose snapshot is older than
   the other's commit: the booking is refused with Error_RemainderLock. */
CREATE PROCEDURE SP_STOCKLOCK (FIDDEPOT INTEGER, FIDCOMMODITYDETAILS INTEGER)
AS
DECLARE VARIABLE LTry INTEGER = 0;
BEGIN
  WHILE (LTry < 3) DO
  BEGIN
    LTry = LTry + 1;
    BEGIN
      UPDATE OR INSERT INTO REMAINDERLOCK (IDDEPOT, IDCOMMODITYDETAILS)
      VALUES (:FIDDEPOT, :FIDCOMMODITYDETAILS) MATCHING (IDDEPOT, IDCOMMODITYDETAILS);
      EXIT;
    WHEN GDSCODE unique_key_violation, GDSCODE no_dup, GDSCODE lock_conflict, GDSCODE update_conflict,
         GDSCODE deadlock DO
      BEGIN
        /* Held or made by another transaction: try again. */
      END
    END
  END
  EXECUTE PROCEDURE SP_REFUSE 'Error_RemainderLock', FIDDEPOT, FIDCOMMODITYDETAILS;
END^

/* What can still be taken from one lot on a date. Every withdrawal counts whatever its date, so
   a new one lowers the stock of every date, also of an earlier withdrawal's: the stock on the
   lot's earliest withdrawal date must stay covered too. Stock only grows with the date, so the
   lower of the two dates binds. */
CREATE PROCEDURE SP_STOCKFREE (
  FIDDATE DATE, FIDDEPOT INTEGER, FIDCOMMODITYDETAILS INTEGER, FPRICEOWNER NUMERIC(15,2),
  FIDCOLOR SMALLINT)
RETURNS (QUANTITY NUMERIC(18,2))
AS
DECLARE VARIABLE LFirst DATE;
BEGIN
  SELECT MIN(IDDATE) FROM REMAINDER
   WHERE IDDEPOT = :FIDDEPOT AND IDCOMMODITYDETAILS = :FIDCOMMODITYDETAILS
     AND PRICEOWNER = :FPRICEOWNER AND IDCOLOR = :FIDCOLOR AND QUANTITY < 0
    INTO :LFirst;
  IF (LFirst < FIDDATE) THEN FIDDATE = LFirst;
  EXECUTE PROCEDURE SP_STOCK FIDDATE, FIDDEPOT, FIDCOMMODITYDETAILS, FPRICEOWNER, FIDCOLOR
    RETURNING_VALUES :QUANTITY;
END^

/* The stock rule for one lot after a change that lowered it, counted under the lock of its
   item and depot: every withdrawal must still find its stock on its own date, which holds when
   the stock on the earliest withdrawal date (or on the given date, when earlier) is not below
   zero. */
CREATE PROCEDURE SP_STOCKCHECK (
  FIDDATE DATE, FIDDEPOT INTEGER, FIDCOMMODITYDETAILS INTEGER, FPRICEOWNER NUMERIC(15,2),
  FIDCOLOR SMALLINT)
AS
DECLARE VARIABLE LQuantity NUMERIC(18,2);
BEGIN
  EXECUTE PROCEDURE SP_STOCKFREE FIDDATE, FIDDEPOT, FIDCOMMODITYDETAILS, FPRICEOWNER, FIDCOLOR
    RETURNING_VALUES :LQuantity;
  IF (LQuantity < 0) THEN
    EXECUTE PROCEDURE SP_REFUSE 'Error_Remainder1', FIDDEPOT, FIDCOMMODITYDETAILS;
END^

CREATE TRIGGER REMAINDER_UPDATE_01 FOR REMAINDER ACTIVE BEFORE UPDATE POSITION 0 AS
DECLARE VARIABLE LQuantity NUMERIC(15,2);
DECLARE VARIABLE LOp1 INTEGER;
DECLARE VARIABLE LFactor NUMERIC(15,2);
DECLARE VARIABLE IDColorTextNew CHAR(10);
DECLARE VARIABLE IDColorTextOld CHAR(10);
DECLARE VARIABLE LogText VARCHAR(1000);
BEGIN
  SELECT Op1 FROM Options INTO :LOp1;
  IF (LOp1 = 1) THEN
  BEGIN
    IF (OLD.IDDate <> NEW.IDDate OR OLD.IDDepot <> NEW.IDDepot
        OR OLD.IDCommodityDetails <> NEW.IDCommodityDetails
        OR OLD.PriceOwner <> NEW.PriceOwner OR OLD.IDColor <> NEW.IDColor) THEN
    BEGIN
      IF (OLD.Quantity > 0) THEN
      BEGIN
        SELECT Sum(Quantity) FROM Remainder
         WHERE IDDepot = OLD.IDDepot AND IDCommodityDetails = OLD.IDCommodityDetails
           AND PriceOwner = OLD.PriceOwner AND IDColor = OLD.IDColor
           AND ((IDDate <= OLD.IDDate AND Quantity > 0) OR Quantity < 0)
          INTO :LQuantity;
        IF (LQuantity IS NULL OR LQuantity < 0) THEN LQuantity = 0;
        IF (LQuantity - OLD.Quantity < 0) THEN
          EXECUTE PROCEDURE SP_REFUSE 'Error_Remainder1', OLD.IDDepot, OLD.IDCommodityDetails;
      END
      IF (NEW.Quantity < 0) THEN
      BEGIN
        SELECT Sum(Quantity) FROM Remainder
         WHERE IDDepot = NEW.IDDepot AND IDCommodityDetails = NEW.IDCommodityDetails
           AND PriceOwner = NEW.PriceOwner AND IDColor = NEW.IDColor
           AND ((IDDate <= NEW.IDDate AND Quantity > 0) OR Quantity < 0)
          INTO :LQuantity;
        IF (LQuantity IS NULL OR LQuantity < 0) THEN LQuantity = 0;
        IF (LQuantity + NEW.Quantity < 0) THEN
          EXECUTE PROCEDURE SP_REFUSE 'Error_Remainder1', NEW.IDDepot, NEW.IDCommodityDetails;
      END
    END
    ELSE IF (NEW.Quantity < OLD.Quantity) THEN
    BEGIN
      SELECT Sum(Quantity) FROM Remainder
       WHERE IDDepot = NEW.IDDepot AND IDCommodityDetails = NEW.IDCommodityDetails
         AND PriceOwner = NEW.PriceOwner AND IDColor = NEW.IDColor
         AND ((IDDate <= NEW.IDDate AND Quantity > 0) OR Quantity < 0)
        INTO :LQuantity;
      IF (LQuantity IS NULL OR LQuantity < 0) THEN LQuantity = 0;
      IF (LQuantity - OLD.Quantity + NEW.Quantity < 0) THEN
        EXECUTE PROCEDURE SP_REFUSE 'Error_Remainder1', NEW.IDDepot, NEW.IDCommodityDetails;
    END
  END

  /* The remainder is taken in the quantity's own exact scale: a quotient kept to 4 decimals
     would let 200.01 pass as a multiple of 200. */
  SELECT Factor FROM CommodityDetails WHERE IDKey = NEW.IDCommodityDetails INTO :LFactor;
  IF (LFactor > 0) THEN
    IF (((NEW.Quantity + NEW.QuantityIn)
         - f_truncate((NEW.Quantity + NEW.QuantityIn) / LFactor) * LFactor)
        * (SELECT Op5 FROM Options) <> 0) THEN
      EXECUTE PROCEDURE SP_REFUSE 'Error_Factor', NEW.IDDepot, NEW.IDCommodityDetails;

  IF (NEW.IDColor = 0) THEN IDColorTextNew = 'Красный'; ELSE IDColorTextNew = 'Синий';
  IF (OLD.IDColor = 0) THEN IDColorTextOld = 'Красный'; ELSE IDColorTextOld = 'Синий';

  /* Texts that may be missing are taken as empty, so the journal never loses a whole entry. */
  LogText = '    До события  ' || F_CHARACTER(13)
    || '          Дата - ' || CAST(OLD.IDDate AS CHAR(10)) || F_CHARACTER(13)
    || ' Подразделение - ' || COALESCE((SELECT Text FROM Depot WHERE IDKey = OLD.IDDepot), '') || F_CHARACTER(13)
    || '  Наименование -(' || COALESCE((SELECT CodeOwner FROM CommodityDetails WHERE IDKey = OLD.IDCommodityDetails), '')
    || ') ' || COALESCE((SELECT Text FROM CommodityDetails WHERE IDKey = OLD.IDCommodityDetails), '') || F_CHARACTER(13)
    || '  Тип поставки - ' || IDColorTextOld || F_CHARACTER(13)
    || ' Себестоимость - ' || CAST(OLD.PriceOwner AS CHAR(18)) || F_CHARACTER(13)
    || '    Количество - ' || CAST(OLD.Quantity AS CHAR(18)) || F_CHARACTER(13)
    || F_CHARACTER(13)
    || '  После события  ' || F_CHARACTER(13)
    || '          Дата - ' || CAST(NEW.IDDate AS CHAR(10)) || F_CHARACTER(13)
    || ' Подразделение - ' || COALESCE((SELECT Text FROM Depot WHERE IDKey = NEW.IDDepot), '') || F_CHARACTER(13)
    || '  Наименование -(' || COALESCE((SELECT CodeOwner FROM CommodityDetails WHERE IDKey = NEW.IDCommodityDetails), '')
    || ') ' || COALESCE((SELECT Text FROM CommodityDetails WHERE IDKey = NEW.IDCommodityDetails), '') || F_CHARACTER(13)
    || '  Тип поставки - ' || IDColorTextNew || F_CHARACTER(13)
    || ' Себестоимость - ' || CAST(NEW.PriceOwner AS CHAR(18)) || F_CHARACTER(13)
    || '    Количество - ' || CAST(NEW.Quantity AS CHAR(18));

  IF (NEW.IDTable = 1) THEN
    INSERT INTO Dealership_log (IDKey, IDDateLog, IDUserName, IDUpdateName, IDTable, Discription)
    VALUES (Gen_ID(Dealership_loggen, 1), 'NOW', USER, 'Правка', 'Приход', :LogText);
  ELSE IF (NEW.IDTable = 2) THEN
    INSERT INTO Dealership_log (IDKey, IDDateLog, IDUserName, IDUpdateName, IDTable, Discription)
    VALUES (Gen_ID(Dealership_loggen, 1), 'NOW', USER, 'Правка', 'Списание', :LogText);
  ELSE IF (NEW.IDTable = 3) THEN
    INSERT INTO Dealership_log (IDKey, IDDateLog, IDUserName, IDUpdateName, IDTable, Discription)
    VALUES (Gen_ID(Dealership_loggen, 1), 'NOW', USER, 'Правка', 'Перемещение', :LogText);
  ELSE IF (NEW.IDTable = 4) THEN
    INSERT INTO Dealership_log (IDKey, IDDateLog, IDUserName, IDUpdateName, IDTable, Discription)
    VALUES (Gen_ID(Dealership_loggen, 1), 'NOW', USER, 'Правка', 'Продажа', :LogText);
END^

/* A new stock row: every quantity must be a multiple of the item's FACTOR (OP5), with the same
   arithmetic as REMAINDER_UPDATE_01. Whether a withdrawal finds its stock is counted after the
   row is written, under the stock lock (REMAINDER_STOCK_AIUD). */
CREATE TRIGGER REMAINDER_INSERT_01 FOR REMAINDER ACTIVE BEFORE INSERT POSITION 1 AS
DECLARE VARIABLE LFactor NUMERIC(15,2);
BEGIN
  /* A bulk load by SYSDBA (database/scale) keeps this bookkeeping itself, set by set. */
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'VORTA_BULK') IS NOT NULL AND CURRENT_USER = 'SYSDBA') THEN EXIT;
  SELECT Factor FROM CommodityDetails WHERE IDKey = NEW.IDCommodityDetails INTO :LFactor;
  IF (LFactor > 0) THEN
    IF (((NEW.Quantity + NEW.QuantityIn)
         - f_truncate((NEW.Quantity + NEW.QuantityIn) / LFactor) * LFactor)
        * (SELECT Op5 FROM Options) <> 0) THEN
      EXECUTE PROCEDURE SP_REFUSE 'Error_Factor', NEW.IDDepot, NEW.IDCommodityDetails;
END^

/* The stock rule (OP1) for every change that can lower a lot: a withdrawal added, raised,
   moved to another lot or date; a receipt lowered, moved to another lot or a later date, or
   removed. The row is already written, so the count includes it (SP_STOCKCHECK: the lot must
   not be below zero on its earliest withdrawal date, nor on the withdrawal's or the receipt's
   old date when that is earlier). The item and depot are locked first, in a fixed order when a
   change touches two of them. */
CREATE TRIGGER REMAINDER_STOCK_AIUD FOR REMAINDER ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS
DECLARE VARIABLE LCheckOld SMALLINT = 0;
DECLARE VARIABLE LCheckNew SMALLINT = 0;
DECLARE VARIABLE LSameLot SMALLINT = 0;
BEGIN
  /* A bulk load by SYSDBA (database/scale) keeps this bookkeeping itself, set by set. */
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'VORTA_BULK') IS NOT NULL AND CURRENT_USER = 'SYSDBA') THEN EXIT;
  IF ((SELECT Op1 FROM Options) IS DISTINCT FROM 1) THEN EXIT;
  IF (INSERTING) THEN
    LCheckNew = IIF(NEW.Quantity < 0, 1, 0);
  ELSE IF (DELETING) THEN
    LCheckOld = IIF(OLD.Quantity > 0, 1, 0);
  ELSE
  BEGIN
    LSameLot = IIF(NEW.IDDepot = OLD.IDDepot AND NEW.IDCommodityDetails = OLD.IDCommodityDetails
                   AND NEW.PriceOwner = OLD.PriceOwner AND NEW.IDColor = OLD.IDColor, 1, 0);
    IF (OLD.Quantity > 0 AND (LSameLot = 0 OR NEW.IDDate > OLD.IDDate OR NEW.Quantity < OLD.Quantity)) THEN
      LCheckOld = 1;
    IF (NEW.Quantity < 0 AND (LSameLot = 0 OR NEW.IDDate <> OLD.IDDate OR NEW.Quantity < OLD.Quantity)) THEN
      LCheckNew = 1;
  END
  IF (LCheckOld = 0 AND LCheckNew = 0) THEN EXIT;

  IF (LCheckOld = 1 AND LCheckNew = 1
      AND (NEW.IDDepot <> OLD.IDDepot OR NEW.IDCommodityDetails <> OLD.IDCommodityDetails)) THEN
  BEGIN
    IF (NEW.IDDepot < OLD.IDDepot
        OR (NEW.IDDepot = OLD.IDDepot AND NEW.IDCommodityDetails < OLD.IDCommodityDetails)) THEN
    BEGIN
      EXECUTE PROCEDURE SP_STOCKLOCK NEW.IDDepot, NEW.IDCommodityDetails;
      EXECUTE PROCEDURE SP_STOCKLOCK OLD.IDDepot, OLD.IDCommodityDetails;
    END
    ELSE
    BEGIN
      EXECUTE PROCEDURE SP_STOCKLOCK OLD.IDDepot, OLD.IDCommodityDetails;
      EXECUTE PROCEDURE SP_STOCKLOCK NEW.IDDepot, NEW.IDCommodityDetails;
    END
  END
  ELSE IF (LCheckNew = 1) THEN
    EXECUTE PROCEDURE SP_STOCKLOCK NEW.IDDepot, NEW.IDCommodityDetails;
  ELSE
    EXECUTE PROCEDURE SP_STOCKLOCK OLD.IDDepot, OLD.IDCommodityDetails;

  IF (LCheckOld = 1) THEN
    EXECUTE PROCEDURE SP_STOCKCHECK OLD.IDDate, OLD.IDDepot, OLD.IDCommodityDetails, OLD.PriceOwner, OLD.IDColor;
  IF (LCheckNew = 1) THEN
    EXECUTE PROCEDURE SP_STOCKCHECK NEW.IDDate, NEW.IDDepot, NEW.IDCommodityDetails, NEW.PriceOwner, NEW.IDColor;
END^

CREATE TRIGGER REMAINDER_LOG_AI FOR REMAINDER ACTIVE AFTER INSERT POSITION 0 AS
DECLARE VARIABLE LText VARCHAR(480);
DECLARE VARIABLE LKind VARCHAR(30);
BEGIN
  /* A bulk load by SYSDBA (database/scale) keeps this bookkeeping itself, set by set. */
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'VORTA_BULK') IS NOT NULL AND CURRENT_USER = 'SYSDBA') THEN EXIT;
  EXECUTE PROCEDURE SP_KINDTEXT NEW.IDTable RETURNING_VALUES :LKind;
  IF (LKind IS NOT NULL) THEN
  BEGIN
    EXECUTE PROCEDURE SP_REMAINDERLOGTEXT NEW.IDDate, NEW.IDDepot, NEW.IDCommodityDetails,
      NEW.IDColor, NEW.PriceOwner, NEW.Quantity + NEW.QuantityIn RETURNING_VALUES :LText;
    INSERT INTO Dealership_log (IDDateLog, IDUserName, IDUpdateName, IDTable, Discription)
    VALUES ('NOW', USER, 'Добавление', :LKind, '  После события  ' || ASCII_CHAR(13) || :LText);
  END
END^

CREATE TRIGGER REMAINDER_LOG_AD FOR REMAINDER ACTIVE AFTER DELETE POSITION 0 AS
DECLARE VARIABLE LText VARCHAR(480);
DECLARE VARIABLE LKind VARCHAR(30);
BEGIN
  EXECUTE PROCEDURE SP_KINDTEXT OLD.IDTable RETURNING_VALUES :LKind;
  IF (LKind IS NOT NULL) THEN
  BEGIN
    EXECUTE PROCEDURE SP_REMAINDERLOGTEXT OLD.IDDate, OLD.IDDepot, OLD.IDCommodityDetails,
      OLD.IDColor, OLD.PriceOwner, OLD.Quantity + OLD.QuantityIn RETURNING_VALUES :LText;
    INSERT INTO Dealership_log (IDDateLog, IDUserName, IDUpdateName, IDTable, Discription)
    VALUES ('NOW', USER, 'Удаление', :LKind, '    До события  ' || ASCII_CHAR(13) || :LText);
  END
END^

SET TERM ; ^

COMMIT;
