/*
 * Compiles formula text into a postfix program and runs it over exact decimals. Compiler splits
 * the text into tokens, checks the parentheses and then parses by recursive descent, emitting each
 * operator after its operands; evaluate() walks these operations over a value stack. A compile
 * error is kept in the Program and returned by each evaluation, so operations run only when
 * compiling succeeded. The argument counts and the stack depth settled while compiling are what
 * let apply() and evaluate() index arguments and stack without checks of their own. Compiled
 * programs are const and shared between copies of a Formula.
 */
#include "FormulaEvaluator.h"

#include "ExactMath.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace formula {
namespace {

using tav::exact::i128;
using tav::exact::u128;
using tav::exact::magnitude;
using tav::exact::Num;
using tav::exact::Pow10;
using tav::exact::compare;
using tav::exact::normalized;

int code(tav::exact::Status s)
{
    switch (s) {
    case tav::exact::Status::Ok: return NoError;
    case tav::exact::Status::Overflow: return Overflow;
    case tav::exact::Status::DivByZero: return DivBy0;
    }
    // Reached only by a value outside the enumeration, which then counts as a failure and not as
    // success.
    return Overflow;
}

// The arithmetic with the evaluator's error codes.
int sum(const Num& a, const Num& b, Num& out) { return code(tav::exact::add(a, b, out)); }
int difference(const Num& a, const Num& b, Num& out) { return code(tav::exact::sub(a, b, out)); }
int product(const Num& a, const Num& b, Num& out) { return code(tav::exact::mul(a, b, out)); }
int quotient(const Num& a, const Num& b, Num& out) { return code(tav::exact::div(a, b, out)); }

// The whole number nearest to a, halves to the even number.
i128 roundHalfEven(const Num& a)
{
    if (a.s == 0)
        return a.m;
    const i128 p = i128(Pow10[a.s]);
    i128 q = a.m / p;
    // The remainder has the sign of a.m, hence the magnitude. Twice the remainder against p tells
    // below, at or above the half: 2.5 (25, scale 1) gives q 2 and 10 against 10, and stays 2
    // because q is even; 3.5 goes to 4; -2.6 gives q -2 and 12 against 10, so it becomes -3.
    const u128 twice = magnitude(a.m % p) * 2;
    if (twice > u128(p) || (twice == u128(p) && q % 2 != 0))
        q += a.m < 0 ? -1 : 1;
    return q;
}

// False for a decimal that is itself marked as overflowed; the callers turn that into the Overflow
// code.
bool fromDecimal(const tav::Decimal& d, Num& out)
{
    if (d.isOverflow())
        return false;
    out = {d.mantissa(), d.scale()};
    return true;
}

// ---- functions

enum class Fn : uint8_t { Min, Max, Range, Gtz, Ltz, If, Case, De, Mod };

// The argument limits are enforced by parseCall(), so apply() may read its fixed arguments without
// testing n. A new function needs an entry in the table and a case in apply().
struct FnInfo
{
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs; // -1: no upper bound
};

constexpr FnInfo Functions[] = {
    {"min", Fn::Min, 1, -1},  {"max", Fn::Max, 1, -1}, {"range", Fn::Range, 2, 2},
    {"gtz", Fn::Gtz, 3, 3},   {"ltz", Fn::Ltz, 3, 3},  {"if", Fn::If, 3, 3},
    {"case", Fn::Case, 3, -1}, {"de", Fn::De, 2, 2},   {"mod", Fn::Mod, 2, 2},
};

const FnInfo* findFunction(QStringView name)
{
    for (const FnInfo& f : Functions)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// A uniform fraction 0 <= r < 1 with 15 decimals, drawn anew at every call.
Num randomFraction()
{
    constexpr uint64_t scale = 1000000000000000ULL;
    // Each thread seeds a generator of its own once, so concurrent evaluations share no random
    // state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // Both bounds are inclusive; scale - 1 keeps the fraction below 1.
    std::uniform_int_distribution<uint64_t> pick(0, scale - 1);
    return {i128(pick(generator)), 15};
}

// The arguments in a[0] to a[n - 1] are already evaluated, also the ones a choice does not take:
// "if(0, 1/0, 5)" fails on the division although 5 would be chosen.
int apply(Fn fn, const Num* a, int n, Num& out)
{
    switch (fn) {
    case Fn::Min:
    case Fn::Max: {
        Num best = a[0];
        for (int i = 1; i < n; ++i) {
            const int c = compare(a[i], best);
            if (fn == Fn::Min ? c < 0 : c > 0)
                best = a[i];
        }
        out = best;
        return NoError;
    }
    // Goes from a[0] a random part of the way to a[1]: range(10, 20) with the fraction 0.25 has
    // span 10, part 2.5 and result 12.5. With a[1] below a[0] the span is negative and the value
    // lies downwards from a[0].
    case Fn::Range: {
        Num span, part;
        if (int e = difference(a[1], a[0], span))
            return e;
        if (int e = product(randomFraction(), span, part))
            return e;
        return sum(a[0], part, out);
    }
    case Fn::Gtz:
        out = a[0].m > 0 ? a[1] : a[2];
        return NoError;
    case Fn::Ltz:
        out = a[0].m < 0 ? a[1] : a[2];
        return NoError;
    case Fn::If:
        out = a[0].m != 0 ? a[1] : a[2];
        return NoError;
    // The selector counts the choices from 0. Adding 2 makes k the one-based place among all
    // arguments: case(1, 10, 20) has k = 3 and takes a[2], which is 20, while selector 2 gives k =
    // 4, beyond n = 3, and fails with Domain. Since 2 is even, adding it does not change which way
    // a half rounds.
    case Fn::Case: {
        Num shifted;
        if (int e = sum(a[0], Num{2, 0}, shifted))
            return e;
        const i128 k = roundHalfEven(shifted);
        if (k < INT16_MIN || k > INT16_MAX || k < 2 || k > n)
            return Domain;
        out = a[k - 1];
        return NoError;
    }
    case Fn::De:
    // Both operands are rounded before the division, so de(7.5, 2) is 8 / 2 = 4, and a divisor of
    // 0.4 becomes 0 and reports DivBy0. The quotient is cut towards zero and the remainder follows
    // the dividend: de(-7, 2) is -3 and mod(-7, 2) is -1.
    case Fn::Mod: {
        const i128 x = roundHalfEven(a[0]), y = roundHalfEven(a[1]);
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
            return Domain;
        if (y == 0)
            return DivBy0;
        // 64 bits, because INT32_MIN divided by -1 does not fit in 32.
        const int64_t xi = int64_t(x), yi = int64_t(y);
        out = {fn == Fn::De ? xi / yi : xi % yi, 0};
        return NoError;
    }
    }
    return Syntax;
}

// ---- compiled form: a postfix program run on a small value stack

enum class OpCode : uint8_t { Const, Slot, Add, Sub, Mul, Div, Neg, Call };

// One postfix step. Only Call uses fn and argc, and only Const and Slot use index; the other
// operations find their operands on the stack alone.
struct Op
{
    OpCode code;
    Fn fn = Fn::Min;
    uint16_t argc = 0;
    uint32_t index = 0; // constant or placeholder number
};

enum class Tok : uint8_t { Number, Name, Field, LParen, RParen, Comma, Plus, Minus, Star, Slash, End };

// pos and len point into Program::text; for a field they cover the name without its braces.
struct Token
{
    Tok kind;
    qsizetype pos = 0;
    qsizetype len = 0;
    uint32_t constant = 0; // of a number: its place among the constants
};

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Deep enough for any formula a person writes; it bounds the recursion of the parser.
constexpr int MaxNesting = 200;

} // namespace

// Filled by one Compiler run and read-only from then on. After an error ops may hold a partial
// program, so error has to be tested before running it.
struct Formula::Program
{
    QString text;
    int error = NoError;
    QStringList fields;
    std::vector<Num> constants;
    std::vector<Op> ops;
    int maxDepth = 0;
    bool singleCall = false;
};

namespace {

class Compiler
{
public:
    explicit Compiler(Formula::Program& p) : p_(p) {}

    void run()
    {
        // The stages decide which error is reported when a text has several: a bad character
        // anywhere comes before unbalanced parentheses, and these come before anything the parser
        // finds. "foo(1" is therefore Balance, although foo is unknown.
        if (!tokenize() || !balanced())
            return;
        if (!parseExpr())
            return;
        // A complete expression may end early: "1 2" parses the 1 and stops before the 2.
        if (peek().kind != Tok::End) {
            fail(Syntax);
            return;
        }
        // Anything after a leading call makes an arithmetic operation the last one, as in "min(1,
        // 2)+1". The test of the first token also rules out "(min(1, 2))" and "+min(1, 2)", whose
        // last operation is a call too.
        p_.singleCall = tokens_.front().kind == Tok::Name && p_.ops.back().code == OpCode::Call;
        // Replays the effect of each operation on the stack height to size evaluate()'s stack.
        // "1+2*3" runs through 1, 2, 3, 2, 1 and needs 3 places; a call replaces its argc
        // arguments by one result.
        int depth = 0;
        for (const Op& op : p_.ops) {
            switch (op.code) {
            case OpCode::Const:
            case OpCode::Slot: ++depth; break;
            case OpCode::Add:
            case OpCode::Sub:
            case OpCode::Mul:
            case OpCode::Div: --depth; break;
            case OpCode::Neg: break;
            case OpCode::Call: depth -= op.argc - 1; break;
            }
            p_.maxDepth = std::max(p_.maxDepth, depth);
        }
    }

private:
    // Keeps the first error and returns false, so that callers can leave with "return fail(...)"
    // and the way out cannot replace the code.
    bool fail(int code)
    {
        if (p_.error == NoError)
            p_.error = code;
        return false;
    }

    bool tokenize()
    {
        const QString& t = p_.text;
        const qsizetype n = t.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = t[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            const qsizetype start = i;
            if (isAsciiDigit(c) || c == u'.') {
                bool point = false, digit = false;
                // A second point ends the number, so "1.2.3" is split into "1.2" and ".3".
                while (i < n && (isAsciiDigit(t[i]) || (t[i] == u'.' && !point))) {
                    point = point || t[i] == u'.';
                    digit = digit || t[i] != u'.';
                    ++i;
                }
                if (!digit)
                    return fail(BadToken);
                // The exponent belongs to the number only when a digit follows it. In "2e" the e
                // is left to become a name, and the parser then rejects the pair as Syntax.
                if (i < n && (t[i] == u'e' || t[i] == u'E')) {
                    qsizetype j = i + 1;
                    if (j < n && (t[j] == u'+' || t[j] == u'-'))
                        ++j;
                    if (j < n && isAsciiDigit(t[j])) {
                        while (j < n && isAsciiDigit(t[j]))
                            ++j;
                        i = j;
                    }
                }
                const auto d = tav::Decimal::parse(QStringView(t).mid(start, i - start));
                Num v;
                if (!d || !fromDecimal(*d, v))
                    return fail(Overflow);
                // The index is taken before the value is appended, so it is the place the value is
                // about to get.
                tokens_.push_back({Tok::Number, start, i - start, uint32_t(p_.constants.size())});
                p_.constants.push_back(v);
                continue;
            }
            if (isAsciiLetter(c)) {
                while (i < n && (isAsciiLetter(t[i]) || isAsciiDigit(t[i])))
                    ++i;
                tokens_.push_back({Tok::Name, start, i - start});
                continue;
            }
            if (c == u'{') {
                const qsizetype close = t.indexOf(u'}', i + 1);
                // Rejects "{}" and a second opening brace before the closing one. The name is kept
                // exactly as written, inner blanks included.
                if (close < 0 || close == i + 1 || QStringView(t).mid(i + 1, close - i - 1).contains(u'{'))
                    return fail(BadToken);
                tokens_.push_back({Tok::Field, i + 1, close - i - 1});
                i = close + 1;
                continue;
            }
            Tok k;
            switch (c.unicode()) {
            case u'(': k = Tok::LParen; break;
            case u')': k = Tok::RParen; break;
            case u',': k = Tok::Comma; break;
            case u'+': k = Tok::Plus; break;
            case u'-': k = Tok::Minus; break;
            case u'*': k = Tok::Star; break;
            case u'/': k = Tok::Slash; break;
            default: return fail(BadToken);
            }
            tokens_.push_back({k, i, 1});
            ++i;
        }
        // The closing End token lets the parser peek without a bounds test: a rule that takes End
        // fails at once, and no later token is read.
        tokens_.push_back({Tok::End, n, 0});
        return true;
    }

    bool balanced()
    {
        int depth = 0;
        for (const Token& t : tokens_) {
            depth += t.kind == Tok::LParen ? 1 : (t.kind == Tok::RParen ? -1 : 0);
            // Testing at each token catches ")1(", whose total is zero.
            if (depth < 0)
                return fail(Balance);
        }
        return depth == 0 || fail(Balance);
    }

    // The references stay valid because the token list no longer grows once parsing has begun.
    const Token& peek() const { return tokens_[next_]; }
    const Token& take() { return tokens_[next_++]; }
    void put(OpCode code) { p_.ops.push_back({code}); }

    // Emitting the operator right after its right-hand term makes equal ranks group from the left:
    // "8-3-2" becomes 8 3 Sub 2 Sub, which is 3.
    bool parseExpr()
    {
        if (!parseTerm())
            return false;
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const OpCode op = take().kind == Tok::Plus ? OpCode::Add : OpCode::Sub;
            if (!parseTerm())
                return false;
            put(op);
        }
        return true;
    }

    // Finishes products before parseExpr() emits its sum, so "2+3*4" becomes 2 3 4 Mul Add.
    bool parseTerm()
    {
        if (!parseUnary())
            return false;
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash) {
            const OpCode op = take().kind == Tok::Star ? OpCode::Mul : OpCode::Div;
            if (!parseUnary())
                return false;
            put(op);
        }
        return true;
    }

    // Signs may follow one another or an operator, as in "2*--3". Each sign is one more recursion
    // and so counts as nesting; a plus emits nothing.
    bool parseUnary()
    {
        if (peek().kind != Tok::Minus && peek().kind != Tok::Plus)
            return parsePrimary();
        if (++nesting_ > MaxNesting)
            return fail(Syntax);
        const bool negate = take().kind == Tok::Minus;
        if (!parseUnary())
            return false;
        if (negate)
            put(OpCode::Neg);
        --nesting_;
        return true;
    }

    bool parsePrimary()
    {
        const Token& t = take();
        switch (t.kind) {
        case Tok::Number:
            p_.ops.push_back({OpCode::Const, Fn::Min, 0, t.constant});
            return true;
        case Tok::Field: {
            const QString name = p_.text.mid(t.pos, t.len);
            // A repeated name reuses its slot, so "{a}*{a}+{b}" asks for two values. The
            // comparison is case-sensitive, unlike that of function names: "{Qty}" and "{qty}" are
            // two fields.
            qsizetype slot = p_.fields.indexOf(name);
            if (slot < 0) {
                slot = p_.fields.size();
                p_.fields.append(name);
            }
            p_.ops.push_back({OpCode::Slot, Fn::Min, 0, uint32_t(slot)});
            return true;
        }
        case Tok::LParen: {
            if (++nesting_ > MaxNesting)
                return fail(Syntax);
            if (!parseExpr())
                return false;
            if (take().kind != Tok::RParen)
                return fail(Syntax);
            --nesting_;
            return true;
        }
        case Tok::Name:
            return parseCall(t);
        default:
            return fail(Syntax);
        }
    }

    bool parseCall(const Token& name)
    {
        const FnInfo* f = findFunction(QStringView(p_.text).mid(name.pos, name.len));
        // A known function name without a parenthesis is a bad token too; there are no named
        // constants.
        if (!f || peek().kind != Tok::LParen)
            return fail(BadToken);
        take();
        if (++nesting_ > MaxNesting)
            return fail(Syntax);
        int argc = 0;
        for (;;) {
            if (!parseExpr()) // an empty argument is not an expression
                return false;
            ++argc;
            if (peek().kind != Tok::Comma)
                break;
            take();
        }
        if (take().kind != Tok::RParen)
            return fail(Syntax);
        // Has to come before the cast to uint16_t below, which would cut a larger count.
        if (argc < f->minArgs || (f->maxArgs >= 0 && argc > f->maxArgs) || argc > UINT16_MAX)
            return fail(Syntax);
        p_.ops.push_back({OpCode::Call, f->fn, uint16_t(argc), 0});
        --nesting_;
        return true;
    }

    Formula::Program& p_;
    std::vector<Token> tokens_;
    size_t next_ = 0;
    int nesting_ = 0;
};

std::shared_ptr<const Formula::Program> compile(QStringView text)
{
    auto p = std::make_shared<Formula::Program>();
    p->text = text.toString();
    Compiler(*p).run();
    return p;
}

} // namespace

QString ErrorText(int code)
{
    switch (code) {
    case NoError: return {};
    case Syntax: return QStringLiteral("Error: aerSyntax");
    case BadToken: return QStringLiteral("Error: aerBadToken");
    case Balance: return QStringLiteral("Error: aerBalance");
    case DivBy0: return QStringLiteral("Error: aerDivBy0");
    case Domain: return QStringLiteral("Error: aerDomain");
    case Singularity: return QStringLiteral("Error: aerSingularity");
    case Overflow: return QStringLiteral("Error: aerOverflow");
    case PartialLoss: return QStringLiteral("Error: aerPartialLoss");
    case TotalLoss: return QStringLiteral("Error: aerTotalLoss");
    case Underflow: return QStringLiteral("Error: aerUnderflow");
    default: return QStringLiteral("Error: Unknown");
    }
}

// Starts from the BadToken of a default value and clears it only for an empty value or one that
// converts, so other text makes the formula fail where its slot is read.
FieldValue FieldValue::of(const QVariant& v)
{
    FieldValue f;
    if (v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) {
        f.error_ = NoError;
        return f;
    }
    if (const auto d = tav::toDecimal(v)) {
        f.value_ = *d;
        f.error_ = NoError;
    }
    return f;
}

FieldValue FieldValue::of(const tav::Decimal& d)
{
    FieldValue f;
    f.value_ = d;
    f.error_ = NoError;
    return f;
}

Formula::Formula() : p_(compile({})) {}
Formula::Formula(QStringView text) : p_(compile(text)) {}

const QString& Formula::text() const { return p_->text; }
int Formula::compileError() const { return p_->error; }
const QStringList& Formula::fields() const { return p_->fields; }
bool Formula::isSingleCall() const { return p_->error == NoError && p_->singleCall; }

// Changes nothing in the shared program; stack and position belong to the call.
Result Formula::evaluate(std::span<const FieldValue> values) const
{
    const Program& p = *p_;
    if (p.error != NoError)
        return {{}, p.error};
    constexpr int LocalDepth = 32;
    Num local[LocalDepth];
    std::vector<Num> heap;
    Num* st = local;
    // The fixed array spares an allocation up to depth 32; only deeper formulas use the vector.
    if (p.maxDepth > LocalDepth) {
        heap.resize(p.maxDepth);
        st = heap.data();
    }
    int sp = 0;
    for (const Op& op : p.ops) {
        int e = NoError;
        switch (op.code) {
        case OpCode::Const:
            st[sp++] = p.constants[op.index];
            break;
        case OpCode::Slot:
            if (op.index >= values.size())
                e = BadToken;
            else if (values[op.index].error() != NoError)
                e = values[op.index].error();
            else if (!fromDecimal(values[op.index].value(), st[sp++]))
                e = Overflow;
            break;
        // The result overwrites the left operand and the right one is dropped. Output and first
        // input are the same object here, so the arithmetic must not write out before it has
        // finished reading a.
        case OpCode::Add: e = sum(st[sp - 2], st[sp - 1], st[sp - 2]); --sp; break;
        case OpCode::Sub: e = difference(st[sp - 2], st[sp - 1], st[sp - 2]); --sp; break;
        case OpCode::Mul: e = product(st[sp - 2], st[sp - 1], st[sp - 2]); --sp; break;
        case OpCode::Div: e = quotient(st[sp - 2], st[sp - 1], st[sp - 2]); --sp; break;
        case OpCode::Neg: st[sp - 1].m = -st[sp - 1].m; break;
        case OpCode::Call: {
            // A separate result, because the arguments are still being read while apply() works.
            Num r;
            e = apply(op.fn, st + sp - op.argc, op.argc, r);
            sp -= op.argc;
            st[sp++] = r;
            break;
        }
        }
        if (e != NoError)
            return {{}, e};
    }
    // A compiled program leaves exactly one value, at the bottom of the stack.
    const Num r = normalized(st[0]);
    return {tav::Decimal::fromMantissa(r.m, r.s), NoError};
}

} // namespace formula
