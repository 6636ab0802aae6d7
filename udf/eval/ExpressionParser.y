/* LR(1) grammar of the condition language; reduce actions compute the value while parsing. */
%define api.pure full
%define api.prefix {vortaexpr}
%define parse.error simple
%expect 0

%code requires {
#include "udf/eval/TExpressionContext.h"
#define VORTAEXPRSTYPE VortaEval::TEvalValue
typedef void* yyscan_t;
}

%code {
#include <cstring>

#include "ExpressionScanner.h"

// The value stack holds at most 150 states and never grows: a deeper parse is refused.
#define YYINITDEPTH 150
#define YYMAXDEPTH 150

namespace {

VortaEval::TExpressionContext& Ctx(yyscan_t scanner)
{
    return *vortaexprget_extra(scanner);
}

} // namespace

static void vortaexprerror(yyscan_t scanner, const char* message)
{
    // The parser reports an exhausted stack with this text; everything else is a syntax error.
    if (std::strcmp(message, "memory exhausted") == 0)
        Ctx(scanner).Message("Parser stack overflow");
    else
        Ctx(scanner).Message("Syntax error");
}

using VortaEval::TExpressionContext;
}

%param {yyscan_t scanner}

%token NOT AND OR XOR NAND NOR TRUE_ FALSE_ DIV MOD CONTAINS STARTS_WITH DAY MONTH YEAR
%token COMPARE NUMBER STRING DATE

%left AND OR XOR NAND NOR
%precedence NOT
%left '+' '-'
%left '*' '/' DIV MOD

%start condition

%%

condition
    : %empty            { Ctx(scanner).SetResult(false); }
    | boolean           { Ctx(scanner).SetResult($1.boolean); }
    ;

boolean
    : comparison
    | TRUE_                     { $$ = TExpressionContext::Boolean(true); }
    | FALSE_                    { $$ = TExpressionContext::Boolean(false); }
    | '(' boolean ')'           { $$ = $2; }
    | NOT boolean               { $$ = TExpressionContext::Boolean(!$2.boolean); }
    | boolean AND boolean       { $$ = TExpressionContext::Boolean($1.boolean && $3.boolean); }
    | boolean OR boolean        { $$ = TExpressionContext::Boolean($1.boolean || $3.boolean); }
    | boolean XOR boolean       { $$ = TExpressionContext::Boolean($1.boolean != $3.boolean); }
    | boolean NAND boolean      { $$ = TExpressionContext::Boolean(!($1.boolean && $3.boolean)); }
    | boolean NOR boolean       { $$ = TExpressionContext::Boolean(!($1.boolean || $3.boolean)); }
    | error                     { $$ = TExpressionContext::Boolean(false); }
    ;

comparison
    : number COMPARE number     { $$ = TExpressionContext::Boolean(Ctx(scanner).CompareNumbers($2.op, $1, $3)); }
    | string COMPARE string     { $$ = TExpressionContext::Boolean(Ctx(scanner).CompareStrings($2.op, $1, $3)); }
    | string STARTS_WITH string { $$ = TExpressionContext::Boolean(Ctx(scanner).StartsWith($1, $3)); }
    | string CONTAINS string    { $$ = TExpressionContext::Boolean(Ctx(scanner).Contains($1, $3)); }
    | date COMPARE date         { $$ = TExpressionContext::Boolean(Ctx(scanner).CompareDates($2.op, $1, $3)); }
    ;

number
    : NUMBER
    | '(' number ')'            { $$ = $2; }
    | number '+' number         { $$ = Ctx(scanner).Arithmetic('+', $1, $3); }
    | number '-' number         { $$ = Ctx(scanner).Arithmetic('-', $1, $3); }
    | number '*' number         { $$ = Ctx(scanner).Arithmetic('*', $1, $3); }
    | number '/' number         { $$ = Ctx(scanner).Arithmetic('/', $1, $3); }
    | number DIV number         { $$ = Ctx(scanner).Arithmetic('D', $1, $3); }
    | number MOD number         { $$ = Ctx(scanner).Arithmetic('M', $1, $3); }
    ;

string
    : STRING
    | string '+' string         { $$ = Ctx(scanner).Concatenate($1, $3); }
    ;

date
    : DATE
    | '(' date ')'                      { $$ = $2; }
    | date '+' unit NUMBER              { $$ = Ctx(scanner).MoveDate($1, 1, $3.op, $4); }
    | date '-' unit NUMBER              { $$ = Ctx(scanner).MoveDate($1, -1, $3.op, $4); }
    | date '+' unit '(' number ')'      { $$ = Ctx(scanner).MoveDate($1, 1, $3.op, $5); }
    | date '-' unit '(' number ')'      { $$ = Ctx(scanner).MoveDate($1, -1, $3.op, $5); }
    ;

unit
    : DAY       { $$ = $1; $$.op = VortaEval::UnitDay; }
    | MONTH     { $$ = $1; $$.op = VortaEval::UnitMonth; }
    | YEAR      { $$ = $1; $$.op = VortaEval::UnitYear; }
    ;

%%
