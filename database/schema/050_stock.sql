/* The stock rules on REMAINDER. Stock of an item at a depot, owner price and mark on a date D
   is the sum of QUANTITY over the rows of that item, depot, price and mark that are receipts
   dated on or before D or withdrawals of any date. Three triggers keep it from going below
   zero (OPTIONS.OP1) and keep quantities multiples of the item's FACTOR (OPTIONS.OP5) for every
   booking: REMAINDER_UPDATE_01 for changed rows (the form the client's upgrade installs),
   REMAINDER_INSERT_01 for new rows, REMAINDER_DELETE_01 for removed rows. Every change is
   written to the journal DEALERSHIP_LOG. */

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
        IF (LQuantity - OLD.Quantity < 0) THEN EXCEPTION Error_Remainder1;
      END
      IF (NEW.Quantity < 0) THEN
      BEGIN
        SELECT Sum(Quantity) FROM Remainder
         WHERE IDDepot = NEW.IDDepot AND IDCommodityDetails = NEW.IDCommodityDetails
           AND PriceOwner = NEW.PriceOwner AND IDColor = NEW.IDColor
           AND ((IDDate <= NEW.IDDate AND Quantity > 0) OR Quantity < 0)
          INTO :LQuantity;
        IF (LQuantity IS NULL OR LQuantity < 0) THEN LQuantity = 0;
        IF (LQuantity + NEW.Quantity < 0) THEN EXCEPTION Error_Remainder1;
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
      IF (LQuantity - OLD.Quantity + NEW.Quantity < 0) THEN EXCEPTION Error_Remainder1;
    END
  END

  /* The remainder is taken in the quantity's own exact scale: a quotient kept to 4 decimals
     would let 200.01 pass as a multiple of 200. */
  SELECT Factor FROM CommodityDetails WHERE IDKey = NEW.IDCommodityDetails INTO :LFactor;
  IF (LFactor > 0) THEN
    IF (((NEW.Quantity + NEW.QuantityIn)
         - f_truncate((NEW.Quantity + NEW.QuantityIn) / LFactor) * LFactor)
        * (SELECT Op5 FROM Options) <> 0) THEN
      EXCEPTION Error_Factor;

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

/* A new stock row: a withdrawal must find the stock (OP1), every quantity must be a multiple of
   the item's FACTOR (OP5); the same rules and the same arithmetic as REMAINDER_UPDATE_01. */
CREATE TRIGGER REMAINDER_INSERT_01 FOR REMAINDER ACTIVE BEFORE INSERT POSITION 1 AS
DECLARE VARIABLE LQuantity NUMERIC(18,2);
DECLARE VARIABLE LFactor NUMERIC(15,2);
BEGIN
  IF (NEW.Quantity < 0 AND (SELECT Op1 FROM Options) = 1) THEN
  BEGIN
    EXECUTE PROCEDURE SP_STOCK NEW.IDDate, NEW.IDDepot, NEW.IDCommodityDetails, NEW.PriceOwner,
      NEW.IDColor RETURNING_VALUES :LQuantity;
    IF (LQuantity < 0) THEN LQuantity = 0;
    IF (LQuantity + NEW.Quantity < 0) THEN EXCEPTION Error_Remainder1;
  END
  SELECT Factor FROM CommodityDetails WHERE IDKey = NEW.IDCommodityDetails INTO :LFactor;
  IF (LFactor > 0) THEN
    IF (((NEW.Quantity + NEW.QuantityIn)
         - f_truncate((NEW.Quantity + NEW.QuantityIn) / LFactor) * LFactor)
        * (SELECT Op5 FROM Options) <> 0) THEN
      EXCEPTION Error_Factor;
END^

/* A removed receipt must not leave the withdrawals already booked without stock (OP1). */
CREATE TRIGGER REMAINDER_DELETE_01 FOR REMAINDER ACTIVE BEFORE DELETE POSITION 0 AS
DECLARE VARIABLE LQuantity NUMERIC(18,2);
BEGIN
  IF (OLD.Quantity > 0 AND (SELECT Op1 FROM Options) = 1) THEN
  BEGIN
    EXECUTE PROCEDURE SP_STOCK OLD.IDDate, OLD.IDDepot, OLD.IDCommodityDetails, OLD.PriceOwner,
      OLD.IDColor RETURNING_VALUES :LQuantity;
    IF (LQuantity < 0) THEN LQuantity = 0;
    IF (LQuantity - OLD.Quantity < 0) THEN EXCEPTION Error_Remainder1;
  END
END^

CREATE TRIGGER REMAINDER_LOG_AI FOR REMAINDER ACTIVE AFTER INSERT POSITION 0 AS
DECLARE VARIABLE LText VARCHAR(480);
DECLARE VARIABLE LKind VARCHAR(30);
BEGIN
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
