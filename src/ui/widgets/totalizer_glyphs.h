#pragma once

#include <QIcon>

// The three totalizer symbols (play, skip to start, pause), drawn rather than
// taken from a symbol font so that they look the same on every system.
enum class TotalizerGlyph { Play, SkipToStart, Pause };

QIcon totalizerIcon(TotalizerGlyph glyph);
