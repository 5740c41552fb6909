#pragma once

#include <string>
#include <vector>

// One student of the running choice question, as listed when it started or
// when his first answer came. The answers themselves are tallied by the
// result window's tally, not here.
class TQAnswerQuestionUserBean
{
public:
    TQAnswerQuestionUserBean(std::string userName, int userId);

    std::string userName;
    int userId = 0;
    // Reserved for the chosen option indexes; nothing fills it.
    std::vector<int> answers;
};
