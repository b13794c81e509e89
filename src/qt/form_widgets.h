#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace kestrel::qt {

// A command button whose caption wraps at blanks onto as many lines as the button needs, as
// a Windows command button does. text() stays the caption as given.
class CaptionButton : public QPushButton {
  Q_OBJECT
 public:
  CaptionButton(const QString& caption, QWidget* parent);
  // Whether the wrapped caption fits a button of this size.
  bool CaptionFits(QSize size) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect CaptionRect(QSize size) const;
};

// A label that reports a click (press and release inside it).
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

// A one-pixel vertical line drawn by inverting what lies beneath it.
class InvertedLine : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A control at its place in twips (15 twips are one pixel at scale 1), with the texts that it
// must show whole: its caption, or for a status label the longest texts it is given.
struct Placement {
  QWidget* widget;
  QRect twips;
  QStringList texts = {};  // empty: the control's own caption
  bool checkFit = true;    // false for controls that are never seen
};

QRect ScaledRect(const QRect& twips, double scale);
void Place(const std::vector<Placement>& placements, double scale);

// Whether every text of the placement (of every placement) is drawn whole at that scale, in
// the part of the control that lies within the client area.
bool Fits(const Placement& placement, double scale, QSize clientTwips);
bool AllFit(const std::vector<Placement>& placements, double scale, QSize clientTwips);

// The smallest scale, from 1 up in small steps, at which `fits` holds.
double SmallestFittingScale(const std::function<bool(double)>& fits);

}  // namespace kestrel::qt
