#pragma once

#include "core/support/prompts.h"

// The operator prompts as real modal message boxes, parented to the active
// window so they stay in front of it.
class MessageBoxPrompts : public Prompts {
public:
    bool question(const QString& title, const QString& text) override;
    void message(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
};
