/*
 * Holds the process-wide Prompts. Until setPrompts installs one, and again after it installs null,
 * every question and confirmation is answered no and messages and errors are dropped.
 */
#include "support/prompts.h"

namespace {
class SilentPrompts : public Prompts {
public:
    bool question(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString&) override {}
    void error(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&) override { return false; }
};

SilentPrompts silentPrompts;
Prompts* installed = nullptr;
} // namespace

Prompts& prompts() {
    return installed ? *installed : silentPrompts;
}

void setPrompts(Prompts* p) {
    installed = p;
}
