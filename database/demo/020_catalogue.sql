/* Catalogue: 3 sections, 9 groups, 27 subgroups, 81 commodities and 324 items, priced in USD,
   EUR and UAH; a discount category per section and price level, and customer discounts. */

SET TERM ^ ;

EXECUTE BLOCK AS
DECLARE VARIABLE S INTEGER;
DECLARE VARIABLE G INTEGER;
DECLARE VARIABLE U INTEGER;
DECLARE VARIABLE C INTEGER;
DECLARE VARIABLE I INTEGER;
DECLARE VARIABLE L1 INTEGER;
DECLARE VARIABLE L2 INTEGER;
DECLARE VARIABLE CM INTEGER;
DECLARE VARIABLE N INTEGER = 0;
DECLARE VARIABLE SText VARCHAR(100);
DECLARE VARIABLE Measure VARCHAR(20);
DECLARE VARIABLE Currency VARCHAR(20);
DECLARE VARIABLE Factor NUMERIC(15,2);
DECLARE VARIABLE Price NUMERIC(15,2);
BEGIN
  S = 1;
  WHILE (S <= 3) DO
  BEGIN
    SText = DECODE(S, 1, 'Лакокрасочные материалы', 2, 'Обои и настенные покрытия', 'Инструмент');
    Measure = DECODE(S, 1, 'Литр', 2, 'Рулон', 'Штука');
    Currency = DECODE(S, 1, 'EUR', 2, 'UAH', 'USD');
    INSERT INTO COMMODITYL0 (IDKEY, TEXT, TEXTADD, ISDEL)
    VALUES (:S, :SText, DECODE(:S, 1, 'Paints', 2, 'Wallpapers', 'Tools'), 0);
    INSERT INTO DISCOUNTCATEGORY (IDCOMMODITYL0, TEXT) VALUES (:S, 'Опт ' || :S);
    INSERT INTO DISCOUNTCATEGORY (IDCOMMODITYL0, TEXT) VALUES (:S, 'Мелкий опт ' || :S);
    INSERT INTO DISCOUNTCATEGORY (IDCOMMODITYL0, TEXT) VALUES (:S, 'Розница ' || :S);
    G = 1;
    WHILE (G <= 3) DO
    BEGIN
      INSERT INTO COMMODITYL1 (IDCOMMODITYL0, TEXT, TEXTADD, ISDEL)
      VALUES (:S, DECODE(:S, 1, DECODE(:G, 1, 'Краски', 2, 'Лаки', 'Грунтовки'),
                             2, DECODE(:G, 1, 'Обои бумажные', 2, 'Обои виниловые', 'Стеклообои'),
                                DECODE(:G, 1, 'Ручной инструмент', 2, 'Электроинструмент', 'Расходные материалы')),
              'Group ' || :S || '.' || :G, 0)
      RETURNING IDKEY INTO :L1;
      U = 1;
      WHILE (U <= 3) DO
      BEGIN
        INSERT INTO COMMODITYL2 (IDCOMMODITYL1, TEXT, TEXTADD, ISDEL)
        VALUES (:L1, DECODE(:U, 1, 'Эконом', 2, 'Стандарт', 'Премиум'), 'Subgroup ' || :U, 0)
        RETURNING IDKEY INTO :L2;
        C = 1;
        WHILE (C <= 3) DO
        BEGIN
          Factor = IIF(S = 1 AND C = 3, 2.5, IIF(S = 3 AND C = 3, 10, 1));
          INSERT INTO COMMODITY (IDCOMMODITYL2, TEXT, TEXTADD, PROPERTYTEXT, IDMEASURE, IDMEASUREADD,
                                 IDCURRENCY, IDDISCOUNTCATEGORY, IDSUPPLYCATEGORY, FACTOR,
                                 SALEDISCOUNT, TRANSPORTDUTIES, CUSTOMERDUTIES, TAXDUTIES, ISGROUP, ISDEL)
          VALUES (:L2, 'Товар ' || :S || '.' || :G || '.' || :U || '.' || :C, 'Item ' || :S || :G || :U || :C,
                  'Серия ' || :C, :Measure, :Measure, :Currency, (:S - 1) * 3 + 1 + MOD(:C, 3), :U,
                  :Factor, 5, 3, 10, 20, 0, 0)
          RETURNING IDKEY INTO :CM;
          I = 1;
          WHILE (I <= 4) DO
          BEGIN
            N = N + 1;
            Price = CAST(2 + MOD(N * 37, 230) + U * 3.5 + I * 0.25 AS NUMERIC(15,2));
            IF (Currency = 'UAH') THEN Price = Price * 40;
            INSERT INTO COMMODITYDETAILS (IDCOMMODITY, CODEPRIVATE, CODEOWNER, TEXT, TEXTADD, PROPERTYTEXT,
                                          PROPERTYTEXTADD, IDMEASURE, IDMEASUREADD, IDCURRENCY,
                                          IDDISCOUNTCATEGORY, IDSUPPLYCATEGORY, FACTOR, PRICEPRIVATE,
                                          PRICEOWNER, QUANTITYPLANE, SALEDISCOUNT, TRANSPORTDUTIES,
                                          CUSTOMERDUTIES, TAXDUTIES, ISDEL)
            VALUES (:CM, 'S' || LPAD(:N, 5, '0'), 'VS-' || LPAD(:N, 4, '0'),
                    DECODE(:S, 1, 'Краска', 2, 'Обои', 'Инструмент') || ' ' || :S || :G || :U || :C || '-' || :I,
                    'Article ' || :N, DECODE(:I, 1, 'белый', 2, 'бежевый', 3, 'серый', 'голубой'),
                    DECODE(:I, 1, 'white', 2, 'beige', 3, 'grey', 'blue'), :Measure, :Measure, :Currency,
                    (:S - 1) * 3 + 1 + MOD(:C, 3), :U, :Factor, :Price,
                    CAST(:Price * 1.35 AS NUMERIC(15,2)), 10 * :U, 5, 3, 10, 20, 0);
            I = I + 1;
          END
          C = C + 1;
        END
        U = U + 1;
      END
      G = G + 1;
    END
    S = S + 1;
  END
END^

/* Customer discounts: the builders get the wholesale category of every section, the shops the
   small-wholesale one. */
EXECUTE BLOCK AS
DECLARE VARIABLE CU INTEGER;
DECLARE VARIABLE DC INTEGER;
BEGIN
  FOR SELECT C.IDKEY, D.IDKEY FROM CUSTOMER C, DISCOUNTCATEGORY D
       WHERE C.IDCUSTOMERL1 IN (1, 2) ORDER BY C.IDKEY, D.IDKEY INTO :CU, :DC DO
    INSERT INTO DISCOUNTCUSTOMER (IDCUSTOMER, IDDISCOUNTCATEGORY, DISCOUNT)
    VALUES (:CU, :DC, IIF(MOD(:DC - 1, 3) = 0, IIF(:CU <= 2, 12, 8), IIF(MOD(:DC - 1, 3) = 1, 5, 0)));
END^

/* A year of weekly rates up to today for every ordered pair of the four currencies (the same
   currency at 1, so the catalogue's joins find a rate for every item). */
EXECUTE BLOCK AS
DECLARE VARIABLE W INTEGER;
DECLARE VARIABLE D DATE;
DECLARE VARIABLE A INTEGER;
DECLARE VARIABLE B INTEGER;
DECLARE VARIABLE UA DOUBLE PRECISION;
DECLARE VARIABLE UB DOUBLE PRECISION;
BEGIN
  W = 52;
  WHILE (W >= 0) DO
  BEGIN
    D = CURRENT_DATE - 7 * W;
    A = 1;
    WHILE (A <= 4) DO
    BEGIN
      B = 1;
      WHILE (B <= 4) DO
      BEGIN
        /* Value of one unit in UAH: a base rate with a small deterministic drift. */
        UA = DECODE(A, 1, 1, 2, 41.2 + MOD(W * 7, 13) / 20.0, 3, 44.6 + MOD(W * 5, 11) / 15.0, 0.45 + MOD(W, 5) / 200.0);
        UB = DECODE(B, 1, 1, 2, 41.2 + MOD(W * 7, 13) / 20.0, 3, 44.6 + MOD(W * 5, 11) / 15.0, 0.45 + MOD(W, 5) / 200.0);
        INSERT INTO EXCHANGE (IDDATE, IDCURRENCY1, IDCURRENCY2, AMOUNT)
        VALUES (:D, DECODE(:A, 1, 'UAH', 2, 'USD', 3, 'EUR', 'RUR'), DECODE(:B, 1, 'UAH', 2, 'USD', 3, 'EUR', 'RUR'),
                IIF(:A = :B, 1, ROUND(:UA / :UB, 6)));
        B = B + 1;
      END
      A = A + 1;
    END
    W = W - 1;
  END
END^

SET TERM ; ^

SET GENERATOR COMMODITYL0GEN TO 3;

COMMIT;
