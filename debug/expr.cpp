// The expression parser (precedence climbing over the text, into a tree of
// nodes) and its evaluation.
#include "debug/expr.h"

#include <cctype>
#include <cstring>

#include "cpu/cpu.h"
#include "debug/show.h"
#include "debug/symbols.h"
#include "memory/memory.h"

namespace {

// The kinds of tree node. NUMBER and REGISTER are leaves, with the constant or the index into
// Registers in the node's value; BYTE, WORD, NEGATE, COMPLEMENT and NOT have a left child only;
// from MUL on a node needs both children. Evaluate relies on this: it must return for a one-child
// kind before it follows right, which is -1 there.
enum Kind : uint8_t {
  NUMBER, REGISTER, BYTE, WORD, NEGATE, COMPLEMENT, NOT,
  MUL, DIV, MOD, ADD, SUB, SHL, SHR, LT, LE, GT, GE, EQ, NE, AND, XOR, OR, LAND, LOR,
};

// Group and Unary count against this limit because they recurse once for each such character in
// the text; without it a long run of "(" or "-" could exhaust the stack.
constexpr int DEPTH_MAX = 100;  // nested parentheses, brackets and unary operators

uint16_t PairOF(uint8_t high, uint8_t low) { return uint16_t(high << 8 | low); }
int64_t FlagOF(uint8_t mask) { return (reg_F & mask) != 0; }

// The value comes through a function, not a stored number, so a compiled expression sees the
// registers as they are at each evaluation.
struct RegisterNAME {
  const char* name;
  int64_t (*read)();
};

// The position in this table is what a REGISTER node stores. Names found here win over hex digits:
// A, BC or AC is a register or flag, while 0A, $BC or 0AC is a number. Flags read as 0 or 1.
constexpr RegisterNAME Registers[] = {
    {"A", [] { return int64_t{reg_A}; }},
    {"B", [] { return int64_t{reg_B}; }},
    {"C", [] { return int64_t{reg_C}; }},
    {"D", [] { return int64_t{reg_D}; }},
    {"E", [] { return int64_t{reg_E}; }},
    {"H", [] { return int64_t{reg_H}; }},
    {"L", [] { return int64_t{reg_L}; }},
    {"F", [] { return int64_t{reg_F}; }},
    {"M", [] { return int64_t{PeekBYTE({PairOF(reg_H, reg_L), ANY_PAGE})}; }},
    {"BC", [] { return int64_t{PairOF(reg_B, reg_C)}; }},
    {"DE", [] { return int64_t{PairOF(reg_D, reg_E)}; }},
    {"HL", [] { return int64_t{PairOF(reg_H, reg_L)}; }},
    {"SP", [] { return int64_t{reg_SP}; }},
    {"PC", [] { return int64_t{reg_PC}; }},
    {"AF", [] { return int64_t{PairOF(reg_A, reg_F)}; }},
    {"PSW", [] { return int64_t{PairOF(reg_A, reg_F)}; }},
    {"S", [] { return FlagOF(FLAG_S); }},
    {"Z", [] { return FlagOF(FLAG_Z); }},
    {"AC", [] { return FlagOF(FLAG_AC); }},
    {"P", [] { return FlagOF(FLAG_P); }},
    {"CY", [] { return FlagOF(FLAG_C); }},
    {"PAGE", [] { return int64_t{LastPAGE}; }},
    {"SCREEN", [] { return int64_t{ScrPAGE}; }},
    {"MODE", [] { return int64_t{ModeSCR}; }},
};

std::string UpperCASE(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// The index into Registers, or -1. Case does not matter here: hl and HL are the same pair.
int FindREGISTER(const std::string& name) {
  const std::string upper = UpperCASE(name);
  for (size_t i = 0; i < std::size(Registers); ++i)
    if (upper == Registers[i].name) return static_cast<int>(i);
  return -1;
}

bool IsHEX(char c) { return std::isxdigit(static_cast<unsigned char>(c)); }
bool NameSTART(char c) { return std::isalpha(static_cast<unsigned char>(c)) || std::strchr("_.?@", c); }
// strchr also finds the terminating zero of its string, so c is tested first to keep a zero
// character from counting as part of a name.
bool NamePART(char c) { return c && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.?@$", c)); }

// Digits of base as a value: NUMBER_BAD for a digit the base lacks,
// NUMBER_LARGE past what a value holds.
enum DigitsREAD { NUMBER_GOOD, NUMBER_BAD, NUMBER_LARGE };

// An empty string is NUMBER_BAD, which is how a lone "$" or "#" is refused.
DigitsREAD DigitsVALUE(const std::string& digits, int base, int64_t& value) {
  if (digits.empty()) return NUMBER_BAD;
  uint64_t v = 0;
  bool large = false;
  for (char c : digits) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : base == 16 && IsHEX(c)                     ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                                                               : -1;
    if (d < 0) return NUMBER_BAD;
    // The test comes before the multiplication, so v never passes INT64_MAX: 7FFFFFFFFFFFFFFF is
    // accepted, 8000000000000000 is too large. The loop still goes on after that, so a bad digit
    // further along is reported in preference to the size.
    if (v > (uint64_t(INT64_MAX) - d) / base) large = true;
    else v = v * base + d;
  }
  value = static_cast<int64_t>(v);
  return large ? NUMBER_LARGE : NUMBER_GOOD;
}

// A name made of hex digits, with or without an H behind, read as a number.
DigitsREAD HexNAME(const std::string& word, int64_t& value) {
  std::string digits = word;
  // One H is dropped, so 1Fh is 31. A lone h keeps its letter and fails as a digit instead of
  // becoming an empty number.
  if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) digits.pop_back();
  return DigitsVALUE(digits, 16, value);
}

// The parse in progress: the text, the cursor, and where nodes and errors go.
struct ParseSTATE {
  // Refers to the copy in code.text, which therefore must not change while the parse runs.
  const std::string& text;
  ExprCODE& code;
  std::string& error;
  size_t at = 0;
  // Raised on entering a group or unary operator and lowered only on success; a failure ends the
  // whole parse, so the count no longer matters then.
  int depth = 0;
};

void Skip(ParseSTATE& p) {
  while (p.at < p.text.size() && std::isspace(static_cast<unsigned char>(p.text[p.at]))) ++p.at;
}

// At most 20 characters from the cursor, quoted for a message. The cursor may stand at the end of
// the text but not past it, or substr would throw.
std::string Rest(const ParseSTATE& p) {
  const std::string rest = p.text.substr(p.at, 20);
  return "\"" + rest + (p.text.size() - p.at > 20 ? "...\"" : "\"");
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Returns false so that a caller can report and give up in one statement; each level above passes
// the false on, and the first message stands.
bool Fail(ParseSTATE& p, const std::string& why) {
  const std::string whole = Trimmed(p.text);
  p.error = "\"" + whole + "\": " + why;
  return false;
}

// About one word of the text: when it is the whole text, the word alone says it.
bool FailWORD(ParseSTATE& p, const std::string& word, const std::string& why) {
  if (word == Trimmed(p.text)) return p.error = "\"" + word + "\" " + why, false;
  return Fail(p, "\"" + word + "\" " + why);
}

// Nodes refer to each other by index because the vector may move its elements as it grows.
// Children are added before their parent; -1 stands for no child, and as a page for no page given.
int32_t Node(ParseSTATE& p, uint8_t kind, int64_t value, int32_t left = -1, int32_t right = -1, int8_t page = -1) {
  p.code.nodes.push_back({kind, page, value, left, right});
  return static_cast<int32_t>(p.code.nodes.size() - 1);
}

// The binary operator at the cursor, its kind, level (0 is ||) and length.
bool Operator(const ParseSTATE& p, uint8_t& kind, int& level, size_t& length) {
  static const struct {
    const char* text;
    uint8_t kind;
    int level;
  } ops[] = {{"||", LOR, 0}, {"&&", LAND, 1}, {"==", EQ, 5}, {"!=", NE, 5}, {"<=", LE, 6}, {">=", GE, 6},
             {"<<", SHL, 7}, {">>", SHR, 7},  {"|", OR, 2},   {"^", XOR, 3},  {"&", AND, 4},  {"<", LT, 6},
             {">", GT, 6},   {"+", ADD, 8},   {"-", SUB, 8},  {"*", MUL, 9},  {"/", DIV, 9},  {"%", MOD, 9}};
  // The first match wins, so the two-character operators must stay ahead of their one-character
  // beginnings: with "<" first, "<=" would be read as "<" and a stray "=".
  for (const auto& op : ops)
    if (p.text.compare(p.at, std::strlen(op.text), op.text) == 0)
      return kind = op.kind, level = op.level, length = std::strlen(op.text), true;
  return false;
}

bool Unary(ParseSTATE& p, int32_t& node);

// Operators of level and above, left to right.
bool Binary(ParseSTATE& p, int level, int32_t& node) {
  if (!Unary(p, node)) return false;
  for (;;) {
    Skip(p);
    uint8_t kind;
    int op_level;
    size_t length;
    // The operator is left unread here, for the caller that handles its lower level.
    if (!Operator(p, kind, op_level, length) || op_level < level) return true;
    p.at += length;
    int32_t right = -1;
    // Asking for one level more on the right makes equal operators group to the left. In #8-#3-#2
    // the right side of the first minus stops at the second, giving (8-3)-2 = 3; in 2+3*4 it takes
    // in 3*4, since * is level 9 and + is 8.
    if (!Binary(p, op_level + 1, right)) return false;
    node = Node(p, kind, 0, node, right);
  }
}

std::string Word(ParseSTATE& p, size_t from) {
  size_t end = from;
  while (end < p.text.size() && NamePART(p.text[end])) ++end;
  p.at = end;
  return p.text.substr(from, end - from);
}

bool Number(ParseSTATE& p, int32_t& node) {
  const size_t start = p.at;
  const char c = p.text[p.at];
  // The sign is stepped over for the digits, while word below keeps it for the messages. Numbers
  // are hexadecimal unless marked with #: 10, 10h, $10 and 0x10 are all 16, and #10 is ten.
  const std::string body = Word(p, c == '$' || c == '#' ? p.at + 1 : p.at);
  const std::string word = p.text.substr(start, p.at - start);
  int64_t value = 0;
  DigitsREAD read = NUMBER_BAD;
  if (c == '#') read = DigitsVALUE(body, 10, value);
  else if (c == '$') read = DigitsVALUE(body, 16, value);
  else if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X'))
    read = DigitsVALUE(body.substr(2), 16, value);
  else read = HexNAME(body, value);
  if (read == NUMBER_LARGE) return FailWORD(p, word, "is too large a number");
  if (read == NUMBER_BAD)
    return FailWORD(p, word, c == '#' ? "is not a decimal number" : "is not a hexadecimal number");
  node = Node(p, NUMBER, value);
  return true;
}

bool Name(ParseSTATE& p, int32_t& node) {
  const std::string word = Word(p, p.at);
  const int reg = FindREGISTER(word);
  uint16_t symbol = 0;
  int64_t value = 0;
  // The order decides what a word means: register or flag, then symbol, then hex digits. A
  // symbol's value is fixed into the node here, so a compiled expression keeps it even if the
  // symbols change later.
  if (reg >= 0) return node = Node(p, REGISTER, reg), true;
  if (SymbolFIND(word, symbol)) return node = Node(p, NUMBER, symbol), true;
  const DigitsREAD read = HexNAME(word, value);
  if (read == NUMBER_LARGE) return FailWORD(p, word, "is too large a number");
  if (read == NUMBER_BAD) return FailWORD(p, word, "is no register, flag, symbol or number");
  node = Node(p, NUMBER, value);
  return true;
}

bool Character(ParseSTATE& p, int32_t& node) {
  // Exactly one character between the quotes, taken as it stands: 'A' is 65, and three quotes in a
  // row give the quote itself.
  if (p.at + 2 >= p.text.size() || p.text[p.at + 2] != '\'')
    return Fail(p, "a character in quotes ('A') was expected at " + Rest(p));
  node = Node(p, NUMBER, static_cast<unsigned char>(p.text[p.at + 1]));
  p.at += 3;
  return true;
}

// [P:EXPR] or {P:EXPR}: a page digit and a colon in front.
bool PagePREFIX(ParseSTATE& p, int8_t& page) {
  Skip(p);
  size_t colon = p.at;
  while (colon < p.text.size() && std::isdigit(static_cast<unsigned char>(p.text[colon]))) ++colon;
  size_t after = colon;
  while (after < p.text.size() && p.text[after] == ' ') ++after;
  // Without a colon after the digits this is no prefix, and the cursor stays before them so that
  // they are read again as the address, as in [1234].
  if (colon == p.at || after >= p.text.size() || p.text[after] != ':') return true;
  if (colon - p.at != 1 || p.text[p.at] > '3') return Fail(p, "the page before the colon is 0, 1, 2 or 3");
  page = static_cast<int8_t>(p.text[p.at] - '0');
  p.at = after + 1;
  return true;
}

bool Group(ParseSTATE& p, char open, int32_t& node) {
  const char close = open == '(' ? ')' : open == '[' ? ']' : '}';
  if (++p.depth > DEPTH_MAX) return Fail(p, "the expression is nested too deeply");
  // Past the opening bracket; a page is then looked for only in [ and {, so [2:HL] reads the byte
  // at HL in page 2.
  ++p.at;
  int8_t page = -1;
  if (open != '(' && !PagePREFIX(p, page)) return false;
  int32_t inner = -1;
  if (!Binary(p, 0, inner)) return false;
  Skip(p);
  if (p.at >= p.text.size()) return Fail(p, std::string("\"") + close + "\" is missing at the end");
  if (p.text[p.at] != close) return Fail(p, std::string("\"") + close + "\" was expected at " + Rest(p));
  ++p.at;
  --p.depth;
  // Parentheses leave no node of their own, since the tree's shape already holds the grouping.
  node = open == '(' ? inner : Node(p, open == '[' ? BYTE : WORD, 0, inner, -1, page);
  return true;
}

// Needs a character at the cursor; Unary has skipped the blanks and checked for the end before it
// calls this. A hex number that begins with a letter goes to Name, not Number.
bool Primary(ParseSTATE& p, int32_t& node) {
  const char c = p.text[p.at];
  if (c == '(' || c == '[' || c == '{') return Group(p, c, node);
  if (c == '\'') return Character(p, node);
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' || c == '#') return Number(p, node);
  if (NameSTART(c)) return Name(p, node);
  return Fail(p, "a value was expected at " + Rest(p));
}

bool Unary(ParseSTATE& p, int32_t& node) {
  Skip(p);
  if (p.at >= p.text.size()) return Fail(p, "a value is missing at the end");
  const char c = p.text[p.at];
  if (!std::strchr("-+~!", c)) return Primary(p, node);
  if (++p.depth > DEPTH_MAX) return Fail(p, "the expression is nested too deeply");
  ++p.at;
  int32_t operand = -1;
  // Recursing here lets signs pile up (--5 is 5) and makes them bind tighter than any binary
  // operator: !A == 0 is (!A) == 0.
  if (!Unary(p, operand)) return false;
  --p.depth;
  node = c == '+' ? operand : Node(p, c == '-' ? NEGATE : c == '~' ? COMPLEMENT : NOT, 0, operand);
  return true;
}

bool Whole(ParseSTATE& p) {
  int32_t root = -1;
  if (!Binary(p, 0, root)) return false;
  Skip(p);
  if (p.at < p.text.size()) {
    if (p.text[p.at] == '=') return Fail(p, "\"=\" compares nothing: write == to compare");
    return Fail(p, "an operator was expected at " + Rest(p));
  }
  // Set only once the whole text has been read, so a failed parse never stores a root.
  p.code.root = root;
  return true;
}

uint8_t PeekAT(uint16_t a, int8_t page) { return PeekBYTE({a, page < 0 ? int{ANY_PAGE} : int{page}}); }

// Two's-complement arithmetic, which C++ defines on unsigned values only.
int64_t Wrapped(uint64_t v) { return static_cast<int64_t>(v); }

bool Arithmetic(uint8_t kind, int64_t l, int64_t r, int64_t& v, std::string& error) {
  const uint64_t ul = static_cast<uint64_t>(l), ur = static_cast<uint64_t>(r);
  switch (kind) {
    case MUL: v = Wrapped(ul * ur); return true;
    case DIV:
    case MOD:
      if (r == 0) return error = "division by zero", false;
      // The lowest int64_t divided by -1 does not fit and is undefined in C++, so this divisor is
      // handled apart: the quotient is a wrapping negation and the remainder is 0.
      if (r == -1) v = kind == DIV ? Wrapped(0 - ul) : 0;
      else v = kind == DIV ? l / r : l % r;
      return true;
    case ADD: v = Wrapped(ul + ur); return true;
    case SUB: v = Wrapped(ul - ur); return true;
    case SHL:
    case SHR:
      // C++ leaves shifts by a negative count or by 64 and more undefined for these values, hence
      // the error.
      if (r < 0 || r > 63) return error = "a shift by " + std::to_string(r) + " (0 to 63 make sense)", false;
      // The right shift works on the signed value and keeps the sign: -8 >> 1 is -4.
      v = kind == SHL ? Wrapped(ul << r) : l >> r;
      return true;
    case LT: v = l < r; return true;
    case LE: v = l <= r; return true;
    case GT: v = l > r; return true;
    case GE: v = l >= r; return true;
    case EQ: v = l == r; return true;
    case NE: v = l != r; return true;
    case AND: v = l & r; return true;
    case XOR: v = l ^ r; return true;
    case OR: v = l | r; return true;
    default: return false;
  }
}

// Writes v only on success; operands go into l and r first, so a failure deep in the tree leaves
// the caller's value as it was.
bool Evaluate(const ExprCODE& code, int32_t index, int64_t& v, std::string& error) {
  const ExprNODE& node = code.nodes[static_cast<size_t>(index)];
  int64_t l = 0, r = 0;
  switch (node.kind) {
    case NUMBER: v = node.value; return true;
    case REGISTER: v = Registers[node.value].read(); return true;
    case LAND:
    case LOR:
      if (!Evaluate(code, node.left, l, error)) return false;
      // True when the left side settles the result: nonzero for ||, zero for &&. The right side is
      // then not evaluated, so D != 0 && #10 / D > 1 gives 0, not a division error, when D is 0.
      if ((l != 0) == (node.kind == LOR)) return v = l != 0, true;
      if (!Evaluate(code, node.right, r, error)) return false;
      return v = r != 0, true;
    default: break;
  }
  if (!Evaluate(code, node.left, l, error)) return false;
  switch (node.kind) {
    case BYTE: v = PeekAT(static_cast<uint16_t>(l), node.page); return true;
    case WORD:  // the bus's addresses wrap: {FFFF} reads FFFFh and 0000h
      // Low byte first: 34h at the address and 12h after it give 1234h. The address is cut to 16
      // bits, so {10000} reads from 0000h.
      v = PeekAT(static_cast<uint16_t>(l), node.page) |
          PeekAT(static_cast<uint16_t>(static_cast<uint16_t>(l) + 1), node.page) << 8;
      return true;
    case NEGATE: v = Wrapped(0 - static_cast<uint64_t>(l)); return true;
    case COMPLEMENT: v = ~l; return true;
    case NOT: v = l == 0; return true;
    default: break;
  }
  return Evaluate(code, node.right, r, error) && Arithmetic(node.kind, l, r, v, error);
}

}  // namespace

// On success error is left untouched. The text must not be code's own text, which the first
// assignment clears.
bool ExprCOMPILE(const std::string& text, ExprCODE& code, std::string& error) {
  code = {};
  code.text = text;
  ParseSTATE parse{code.text, code, error};
  return Whole(parse);
}

// Can be called again and again on one compiled expression; nothing in code changes. Errors met
// while evaluating get the expression's text in front, as parse errors already have.
bool ExprEVAL(const ExprCODE& code, int64_t& value, std::string& error) {
  if (code.root < 0) return error = "no expression", false;
  if (Evaluate(code, code.root, value, error)) return true;
  error = "\"" + code.text + "\": " + error;
  return false;
}

// For a value wanted once: compiles, evaluates and drops the tree.
bool ExprVALUE(const std::string& text, int64_t& value, std::string& error) {
  ExprCODE code;
  return ExprCOMPILE(text, code, error) && ExprEVAL(code, value, error);
}

// The names in table order, flags included, so an entry added to Registers shows up here by
// itself.
std::vector<std::string> ExprREGISTERS() {
  std::vector<std::string> names;
  for (const RegisterNAME& reg : Registers) names.push_back(reg.name);
  return names;
}
