#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What the catalogue's benchmarks share: the books they open and the reference they time.
namespace BenchBooks {

inline constexpr int kPages = 200;

double median(std::vector<double> values);

// Runs a program to its end; says so on standard error when it fails.
void run(const QString& program, const QStringList& arguments, const QString& folder = {});

// The number of runs the command line asks for: its first argument, at least 1; 5 without one.
int runsFrom(int argc, char** argv);

// Gives the benchmark a data folder of its own (HOME points at the scratch folder) and makes the
// shared generator's stored and deflated books of kPages photographic 1600 x 2400 pages there,
// about 100 MB each.
std::pair<QString, QString> makePhotoBooks(const QString& scratch);

// The reference for opening a book: `cp` of the book into the fresh folder, then `unzip -o -qq`
// of the copy there.
void copyAndUnzip(const QString& book, const QString& fresh);

} // namespace BenchBooks
