#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <optional>

// A picture of (part of) the desktop as it is beneath the protractor.
// Image holds opaque RGB pixels; Origin is the desktop position of its
// top-left pixel. Pixel centres sit at whole desktop coordinates.
struct TDesktopPicture {
    QImage Image;
    QPoint Origin;
};

// Where an arm lies: the protractor's centre (desktop coordinates), the
// arm's angle in degrees (0 points right, clockwise on screen) and its length.
struct TArmRay {
    QPointF Centre;
    double AngleDegrees = 0;
    double Length = 0;
};

// The straight edge found under an arm.
struct TFittedEdge {
    // The arm's new angle: the edge's direction, on the same side of the
    // centre as the arm, written close to the arm's own angle (it differs
    // from it by less than 180 degrees).
    double AngleDegrees = 0;
    // Signed distance of the fitted edge from the centre, in pixels.
    double OffsetFromCentre = 0;
    // Share of the arm's length along which the edge was seen (0..1).
    double Support = 0;
    // A desktop point on the fitted edge, beside the centre.
    QPointF Through;
};

// The limits of what counts as "the edge beneath the arm".
struct TEdgeFitLimits {
    // The edge's direction differs from the arm's by at most this.
    double MaxAngleDegrees = 10.0;
    // The edge passes at most this far from the centre.
    double MaxOffsetPixels = 8.0;
    // The edge must be seen along at least this share of the arm.
    double MinSupport = 0.5;
    // The part of the arm nearer the centre than this is not looked at:
    // other edges and the drawn corner's tip crowd it.
    double NearestStation = 10.0;
};

// Finds the straight edge (a thin line, or the border between two areas)
// beneath the arm's ray and fits its direction to a small fraction of a
// pixel. Of several edges that qualify, the one nearest the arm wins.
// Gives nothing when no edge qualifies or the ray lies off the picture.
std::optional<TFittedEdge> FitEdgeUnderArm(const TDesktopPicture& picture, const TArmRay& arm,
                                           const TEdgeFitLimits& limits = {});

// The desktop rectangle the fit reads for this arm: a picture covering it
// gives the same fit as a picture of the whole desktop.
QRect EdgeFitArea(const TArmRay& arm, const TEdgeFitLimits& limits = {});
