// The filter language's grammar and BoolExp::Parse. The error names and positions users see
// come from how Spirit Qi tries alternatives, skips blanks and reports expectation failures, so
// the rules are Qi rules that mirror the language's named rules one for one. Spirit is
// included by this file only, which keeps its compile time in one place.

#include "filterlang/BoolExp.h"
#include "filterlang/CompileAst.h"

#include <boost/phoenix/function.hpp>
#include <boost/spirit/include/qi.hpp>
#include <boost/spirit/include/qi_copy.hpp>
#include <boost/spirit/repository/include/qi_confix.hpp>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace bel::impl {

namespace qi = boost::spirit::qi;
namespace ascii = boost::spirit::ascii;

using Iterator = std::string::const_iterator;

// Between tokens: blanks, "//" comments that end with a line break, "/*" comments that end
// with "*/". A comment holding a byte above 127 is no comment.
struct Skipper : qi::grammar<Iterator> {
    Skipper() : Skipper::base_type(start, "skipper")
    {
        using boost::spirit::repository::confix;
        start = ascii::space | (qi::lit("//") >> *(ascii::char_ - ascii::char_("\r\n")) >> qi::eol) |
                confix("/*", "*/")[*(ascii::char_ - "*/")];
    }
    qi::rule<Iterator> start;
};

// Records an expectation failure of the rule "expression"; the rule then fails.
class ErrorHandler {
public:
    ErrorHandler(Iterator start, ParseErrors* errors) : start(start), errors(errors) {}

    void operator()(const boost::spirit::info& what, Iterator where, Iterator /*end*/) const
    {
        errors->emplace(std::uint32_t(where - start), "Expecting " + what.tag);
    }

private:
    Iterator start;
    ParseErrors* errors;
};

// Semantic action: an operator's byte code.
struct Emit {
    const CompileAst* compile;
    ByteCode code;
    template <class Attribute, class Context>
    void operator()(const Attribute&, Context&, bool&) const
    {
        (*compile)(code);
    }
};

// Semantic action: an operand's byte code with the value the rule matched.
struct EmitValue {
    const CompileAst* compile;
    ByteCode code;
    template <class Attribute, class Context>
    void operator()(const Attribute& value, Context&, bool&) const
    {
        (*compile)(code, value);
    }
};

// Every recursion of the rules passes through "conditional", whose start checks how much stack
// the parse has used: a text nested too deeply (thousands of parentheses or NOTs) is refused
// instead of overflowing the stack.
struct DepthGuard {
    static constexpr std::uintptr_t budget = 1024 * 1024;
    std::uintptr_t base;
    template <class Attribute, class Context>
    void operator()(const Attribute&, Context&, bool&) const
    {
        auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (base > here && base - here > budget)
            throw std::runtime_error("Boolean expression is nested too deeply");
    }
};

class BooleanExpressionGrammar : public qi::grammar<Iterator, Skipper> {
public:
    using Rule = qi::rule<Iterator, Skipper>;
    using NameRule = qi::rule<Iterator, std::string(), Skipper>;

    BooleanExpressionGrammar(Iterator start, std::shared_ptr<ISymbolTable> symbolTable, NamedValues* namedValues,
                             ParseErrors& errors);

    OperandStack& GetStack() { return stack; }
    NamedValues* GetNamedValues() const { return namedValues; }
    const CompileAst& GetCompiler() const { return compile; }

private:
    Emit Op(ByteCode code) const { return Emit{&compile, code}; }
    EmitValue Value(ByteCode code) const { return EmitValue{&compile, code}; }

    Rule expression{std::string("expression")};
    Rule conditional{std::string("conditional")};
    Rule operators{std::string("operators")};
    Rule punctuators{std::string("punctuators")};
    Rule logical{std::string("logical")};
    Rule operand{std::string("operand")};
    Rule term{std::string("term")};
    Rule factor{std::string("factor")};
    Rule unary{std::string("unary")};
    Rule atom{std::string("atom")};
    Rule integer{std::string("integer")};
    Rule boolean{std::string("boolean")};
    Rule string{std::string("string")};
    Rule word{std::string("word")};
    NameRule attributeVariable{std::string("attribute variable")};
    NameRule attributeIdentifier{std::string("attribute identifier")};
    NameRule attributeQualifiedIdentifier{std::string("attribute qualified identifier")};
    NameRule userVariable{std::string("user variable")};
    NameRule userIdentifier{std::string("user identifier")};
    NameRule userQualifiedIdentifier{std::string("user qualified identifier")};

    std::uintptr_t stackBase;
    OperandStack stack;
    NamedValues* namedValues;
    qi::symbols<char, char> escapes;
    CompileAst compile;
};

BooleanExpressionGrammar::BooleanExpressionGrammar(Iterator start, std::shared_ptr<ISymbolTable> symbolTable,
                                                   NamedValues* namedValues, ParseErrors& errors)
    : BooleanExpressionGrammar::base_type(expression, "Boolean Expression Grammar"),
      stackBase(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))), namedValues(namedValues),
      compile(std::move(symbolTable), namedValues, &stack)
{
    using B = ByteCode;
    using qi::lexeme;
    using qi::lit;

    escapes.add("\\r", '\r')("\\n", '\n')("\\t", '\t')("\\\"", '"')("\\\\", '\\');

    // Parser expressions kept in variables must be deep copies, or they refer to temporaries.
    const auto orOp = qi::copy(lit("||") | lit("OR") | lit("or"));
    const auto andOp = qi::copy(lit("&&") | lit("AND") | lit("and"));
    const auto notOp = qi::copy(lit("!") | lit("NOT") | lit("not"));
    const auto prefixAndOp = qi::copy(lit("AND") | lit("and"));
    const auto nameChar = qi::copy(ascii::char_("a-zA-Z_0-9."));

    // A rule assigned a lone rule would copy its (still empty) definition: refer to it.
    expression = logical.alias();

    logical =
        conditional >> *((orOp > conditional)[Op(B::Or)] | (andOp > conditional)[Op(B::And)] | conditional[Op(B::And)]);

    // no_skip: the check reads no input, not even blanks.
    conditional = qi::no_skip[qi::eps[DepthGuard{stackBase}]] >> operand >> *(operators | punctuators);

    operators =
        (lit("ne") > operand)[Op(B::NotEqual)] | (lit("le") > operand)[Op(B::LessEqual)] |
        (lit("lt") > operand)[Op(B::Less)] | (lit("ge") > operand)[Op(B::GreaterEqual)] |
        (lit("gt") > operand)[Op(B::Greater)] | (lit("contains") > operand)[Op(B::Contains)] |
        (lit("regex_match") > operand)[Op(B::RegexMatch)] | (lit("regex_search") > operand)[Op(B::RegexSearch)] |
        (lit("starts_with") > operand)[Op(B::StartsWith)] | (lit("ends_with") > operand)[Op(B::EndsWith)] |
        (lit("iequals") > operand)[Op(B::IEquals)] | (lit("icontains") > operand)[Op(B::IContains)] |
        (lit("istarts_with") > operand)[Op(B::IStartsWith)] | (lit("iends_with") > operand)[Op(B::IEndsWith)] |
        (lit("equals") > operand)[Op(B::Equals)] | (lit("eq") > operand)[Op(B::Equal)] |
        (lit("iregex_match") > operand)[Op(B::IRegexMatch)] | (lit("iregex_search") > operand)[Op(B::IRegexSearch)];

    punctuators = (lit("==") > operand)[Op(B::Equal)] | (lit("!=") > operand)[Op(B::NotEqual)] |
                  (lit("<>") > operand)[Op(B::NotEqual)] | (lit("<=") > operand)[Op(B::LessEqual)] |
                  (lit("<") > operand)[Op(B::Less)] | (lit(">=") > operand)[Op(B::GreaterEqual)] |
                  (lit(">") > operand)[Op(B::Greater)] | (lit("~") > operand)[Op(B::Contains)] |
                  (lit("!~") > operand)[Op(B::NotContains)] | (lit("=~") > operand)[Op(B::RegexSearch)];

    operand = term >> *((lit('+') > term)[Op(B::Plus)] | (lit('-') > term)[Op(B::Minus)]);

    term = factor >> *((lit('*') > factor)[Op(B::Multiply)] | (lit('/') > factor)[Op(B::Divide)]);

    factor = unary | atom;

    // NOT and the prefix AND take a Boolean literal, a whole conditional or a parenthesised
    // expression; the prefix signs take one atom.
    const auto negationOperand = qi::copy(boolean | conditional | (lit('(') > expression > lit(')')));
    unary = (notOp > negationOperand)[Op(B::LogicalNot)] | (prefixAndOp > negationOperand)[Op(B::UnaryAnd)] |
            (lit('-') > atom)[Op(B::Negate)] | (lit('+') > atom);

    atom = boolean | integer | string | attributeVariable | userVariable | word | (lit('(') > expression > lit(')'));

    integer = qi::int_[Value(B::Integer)];

    boolean = (qi::string("true") | qi::string("false"))[Value(B::Boolean)];

    string = lexeme['"' >> *(escapes | (ascii::char_ - '"')) >> '"'][Value(B::String)];

    attributeVariable = lit('$') > (attributeIdentifier | attributeQualifiedIdentifier);
    attributeIdentifier = lexeme[+nameChar][Value(B::AttributeVariable)];
    attributeQualifiedIdentifier = lexeme['(' >> *(ascii::char_ - ')') >> ')'][Value(B::AttributeVariable)];

    userVariable = lit('%') > (userIdentifier | userQualifiedIdentifier);
    userIdentifier = lexeme[+nameChar][Value(B::UserVariable)];
    userQualifiedIdentifier = lexeme['(' >> *(ascii::char_ - ')') >> ')'][Value(B::UserVariable)];

    // Keywords are not words: "ANDERSON", "ORDER" and "NOTE" are none.
    word = lexeme[+ascii::char_("a-zA-Z_0-9") - (lit("AND") | lit("OR") | lit("NOT"))][Value(B::Word)];

    boost::phoenix::function<ErrorHandler> handler(ErrorHandler(start, &errors));
    qi::on_error<qi::fail>(expression, handler(qi::_4, qi::_3, qi::_2));
}

} // namespace bel::impl

namespace bel {

bool BoolExp::Parse(const std::string& expressionText, ParseErrors& errors)
{
    text = expressionText;
    const impl::Iterator start = text.cbegin();
    const impl::Iterator end = text.cend();
    impl::Iterator reading = start;
    auto position = [&] { return std::uint32_t(reading - start); };

    impl::BooleanExpressionGrammar grammar(start, symbolTable, &namedValues, errors);
    impl::Skipper skipper;
    bool recognised = false;
    std::shared_ptr<impl::IExpressionNode> tree;
    try {
        // Skips what follows the expression only when one was recognised.
        recognised = boost::spirit::qi::phrase_parse(reading, end, grammar, skipper);
        if (recognised && reading == end && !grammar.GetStack().empty())
            tree = impl::CompileAst::PromoteLiteral(grammar.GetStack().back(), grammar.GetCompiler());
    } catch (const std::exception& e) {
        errors.emplace(position(), e.what());
        return false;
    }
    if (reading != end) {
        errors.emplace(position(), "Boolean expression is malformed");
        return false;
    }
    if (tree) {
        root = std::move(tree);
        return true;
    }
    errors.emplace(0, "Boolean expression does not conform");
    return false;
}

} // namespace bel
