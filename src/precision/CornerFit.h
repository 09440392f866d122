#pragma once

#include "precision/EdgeFit.h"

#include <QPointF>
#include <QRect>

#include <optional>

// The limits of what counts as "the corner at the centre".
struct TCornerFitLimits {
    // The vertex lies at most this far from the centre.
    double MaxVertexDistance = 24.0;
    // Each edge is seen along at least this many pixels from the vertex.
    double MinEdgeLength = 60.0;
};

// Two straight edges meeting at a vertex, and the arms turned onto them.
struct TFittedCorner {
    // Sub-pixel desktop position of the vertex (pixel centres are whole).
    QPointF Vertex;
    // The arms' new angles in degrees, each written close to the arm's own
    // angle (it differs from it by at most 180 degrees).
    double AngleA = 0;
    double AngleB = 0;
    // How far each edge was followed from the vertex, in pixels.
    double LengthA = 0;
    double LengthB = 0;
};

// Finds two straight edges (thin lines or borders of areas) that meet at a
// vertex near centre, in any directions, and fits both and the vertex to a
// small fraction of a pixel. Arm A gets the edge nearer its present angle,
// arm B the other one. Of several corners, the one nearest the centre wins.
// Gives nothing when no corner qualifies.
std::optional<TFittedCorner> FitCorner(const TDesktopPicture& picture, QPointF centre, double angleA, double angleB,
                                       const TCornerFitLimits& limits = {});

// The desktop rectangle the corner fit reads around centre.
QRect CornerFitArea(QPointF centre, const TCornerFitLimits& limits = {});
