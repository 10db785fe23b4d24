#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace folvane {

// The question a parse asks its caller, at a bounded interval, whether it is still wanted: a
// rendering given up must not wait for its page's content, nested forms included, to be read
// whole. One stop serves one parse and the forms parsed inside it; once it has answered yes it
// stays stopped, and the parse ends incomplete.
class PdfParseStop {
public:
    // Operators read between two questions, those of nested forms included: each is cheap,
    // and a form entered is an operator (its Do) of the content around it.
    static constexpr int64_t kOperatorsPerQuestion = 256;

    // `question` answers true to stop; an empty one never stops. It must not throw.
    explicit PdfParseStop(std::function<bool()> question) : m_question(std::move(question)) {}

    // Counts one operator about to run and asks the question at every kOperatorsPerQuestion-th:
    // true when the parse must end before it.
    bool BeforeOperator();

    bool IsStopped() const { return m_stopped; }
    int64_t GetQuestionCount() const { return m_questions; }
    int64_t GetOperatorCount() const { return m_operators; }

private:
    std::function<bool()> m_question;
    int64_t m_operators = 0;
    int64_t m_questions = 0;
    bool m_stopped = false;
};

} // namespace folvane
