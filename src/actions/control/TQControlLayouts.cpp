/*
 * Builds the number-list shapes shared by the plain commands and notices, as tables of elements in
 * text order. A command picks its shape by returning one of these from its own textLayout(), so
 * editing a table changes every command that returns it.
 */
#include "actions/control/TQControlLayouts.h"

namespace {

using ControlElement = TQIntElement<TQControlAction>;

const ControlElement kType{&TQControlAction::type, false};
const ControlElement kTarget{&TQControlAction::targetUserId};

} // namespace

TQIntLayout<TQControlAction> controlTargetLayout()
{
    static const ControlElement elements[] = {intLiteral<TQControlAction>(-1), kType, kTarget};
    return elements;
}

TQIntLayout<TQControlAction> controlZeroLayout()
{
    static const ControlElement elements[] = {intLiteral<TQControlAction>(-1), kType, intLiteral<TQControlAction>(0)};
    return elements;
}

TQIntLayout<TQControlAction> controlTargetOneLayout()
{
    // For code 117 and target 42 this gives "[-1,117,42,1]".
    static const ControlElement elements[] = {intLiteral<TQControlAction>(-1), kType, kTarget,
                                       intLiteral<TQControlAction>(1)};
    return elements;
}

TQIntLayout<TQControlAction> studentNoticeLayout()
{
    static const ControlElement elements[] = {intLiteral<TQControlAction>(0), kType, intLiteral<TQControlAction>(0)};
    return elements;
}

TQIntLayout<TQControlAction> studentNoticeTargetLayout()
{
    // Element 2 is written as 0 whatever the target is, but "[0,153,7]" reads back with target 7.
    static const ControlElement elements[] = {intLiteral<TQControlAction>(0), kType,
                                       intLiteralReadInto<TQControlAction>(0, &TQControlAction::targetUserId)};
    return elements;
}
