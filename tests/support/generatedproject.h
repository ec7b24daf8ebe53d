// Generated projects for round-trip tests: random pages of every value form,
// with passwords and a symbol, that compile without error.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <random>

class TempProject;

using Rng = std::mt19937;

// A number from lo to hi, both included.
int pick(Rng &rng, int lo, int hi);

struct GeneratedProject {
    QStringList names;          // in project order
    QVector<QStringList> lines; // per page, in the order written
    QVector<QString> passwords; // empty: none
};

// `usesSymbol` tells whether a line names a symbol "Speed_N" (standing for VWN).
GeneratedProject generate(Rng &rng, bool *usesSymbol);

// Adds the pages, passwords and symbols to the project; false when the store
// refused any of them.
bool fillProject(TempProject &project, const GeneratedProject &g);
