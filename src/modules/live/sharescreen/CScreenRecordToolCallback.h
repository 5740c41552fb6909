#pragma once

// What the share frame's tool bar asks of its owner. Every handler does
// nothing unless overridden. The tool bar never deletes its callback.
class CScreenRecordToolCallback
{
public:
    // The pen tool: red when `red`, else blue.
    virtual void onPenClick(bool red) { (void)red; }
    // Drawing mode on.
    virtual void onStartDrawClick() {}
    // Drawing mode off; the drawing is cleared.
    virtual void onExitDrawClick() {}
    virtual void onRubberClick() {}
    // The drawing is cleared (no button of the bar asks for it).
    virtual void onClearScreenClick() {}
    virtual void onSingleChoiceClick() {}
    virtual void onMutileChoiceClick() {}
    virtual void onCountDownClick() {}
    virtual void onFullscreenClick() {}

protected:
    // Not deleted through this interface.
    ~CScreenRecordToolCallback() = default;
};
