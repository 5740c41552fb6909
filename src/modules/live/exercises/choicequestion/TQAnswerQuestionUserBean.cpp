/*
 * Builds a student's entry from name and id; the answers list starts empty.
 */
#include "modules/live/exercises/choicequestion/TQAnswerQuestionUserBean.h"

#include <utility>

TQAnswerQuestionUserBean::TQAnswerQuestionUserBean(std::string name, int id)
    : userName(std::move(name))
    , userId(id)
{
}
