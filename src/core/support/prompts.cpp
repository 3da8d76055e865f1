/*
 * Sends every prompt through a Seam whose fallback is SilentPrompts: it answers false to question
 * and confirm and drops messages and errors until setPrompts installs another.
 */
#include "core/support/prompts.h"

#include "core/support/seam.h"

namespace {
class SilentPrompts : public Prompts {
public:
    bool question(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString&) override {}
    void error(const QString&, const QString&) override {}
    bool confirm(const QString&, const QString&) override { return false; }
};

SilentPrompts silentPrompts;
Seam<Prompts> promptsSeam(silentPrompts);
} // namespace

Prompts& prompts() {
    return promptsSeam.get();
}

void setPrompts(Prompts* p) {
    promptsSeam.install(p);
}
