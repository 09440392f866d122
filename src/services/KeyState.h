#pragma once

// The state of the modifier keys at this moment, as the system reports it.
// The protractor logic asks through this interface so that tests can
// replace the keyboard.
class IKeyState {
public:
    virtual ~IKeyState() = default;
    virtual bool CtrlDown() const = 0;
};
