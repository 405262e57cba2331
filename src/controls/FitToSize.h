#pragma once

#include <QSize>

// The size a picture takes when its longer side becomes `side` and the other keeps the aspect
// (a square takes side x side). The other side is computed in double precision, quotient first,
// fraction dropped: 322 x 161 at 200 gives 200 x 99. A side that would come to nothing keeps one
// pixel, so a very thin picture still makes a picture. A picture that already fits is enlarged
// too: callers that must not enlarge test that first.
QSize fitToSize(const QSize& picture, int side);
