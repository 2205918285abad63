/*
 * Scales pixel values by the ratio of screen density to layout density, rounding halves away from
 * zero. RescaleWindow applies this to a whole window tree. RescaleWidget scales each widget's size
 * limits, geometry, own font and table header sizes, then recurses into child widgets. It skips
 * children that are windows themselves and the inside of any scroll area. CurrentDensity reads
 * MyDPI and the primary screen on each call.
 */
#include "rescale.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "app/settings.h"

namespace tavo::ui {
namespace {

constexpr int kNoLimit = QWIDGETSIZE_MAX;

// 0 and QWIDGETSIZE_MAX mean no limit and pass through unchanged; any scaled limit is capped at
// QWIDGETSIZE_MAX.
int ScaleLimit(int v, int screen, int layout) {
  if (v == 0 || v == kNoLimit) return v;
  return std::min(ScaleValue(v, screen, layout), kNoLimit);
}

void RescaleFont(QWidget* w, const Density& d) {
  // Only a control with a font of its own: the others inherit the font of
  // the control that holds them, which is rescaled already.
  if (!w->testAttribute(Qt::WA_SetFont)) return;
  QFont f = w->font();
  int px = f.pixelSize();
  if (px <= 0) px = QFontMetrics(f).height();  // no explicit height: the height of "Hg"
  // The point size becomes a pixel size. For example, a 12-pixel font laid out at 96 and shown at
  // 144 gets 18 pixels, and the floor of 1 keeps a tiny font from reaching 0.
  f.setPixelSize(std::max(1, ScaleValue(px, d.screenY, d.layout)));
  w->setFont(f);
}

void RescaleGrid(QTableView* t, const Density& d) {
  QHeaderView* h = t->horizontalHeader();
  QHeaderView* v = t->verticalHeader();
  h->setDefaultSectionSize(ScaleValue(h->defaultSectionSize(), d.screenX, d.layout));
  // A zero minimum lets rows scaled down below the header's usual minimum section size keep their
  // scaled height.
  v->setMinimumSectionSize(0);
  v->setDefaultSectionSize(ScaleValue(v->defaultSectionSize(), d.screenY, d.layout));
  for (int c = 0; c < h->count(); ++c) h->resizeSection(c, ScaleValue(h->sectionSize(c), d.screenX, d.layout));
  if (!h->isHidden()) h->setFixedHeight(ScaleValue(h->height(), d.screenY, d.layout));
}

void RescaleWidget(QWidget* w, const Density& d, bool topLevel) {
  const QSize maxS = w->maximumSize();
  const QSize minS = w->minimumSize();
  const int maxW = ScaleLimit(maxS.width(), d.screenX, d.layout);
  const int maxH = ScaleLimit(maxS.height(), d.screenY, d.layout);
  // The minimum is not scaled, only clamped, so it never exceeds the new maximum.
  w->setMinimumSize(std::min(minS.width(), maxW), std::min(minS.height(), maxH));
  w->setMaximumSize(maxW, maxH);
  // A top-level window uses pos() and size(), which match what move() and resize() set.
  const QRect g = topLevel ? QRect(w->pos(), w->size()) : w->geometry();
  const int left = ScaleValue(g.x(), d.screenX, d.layout);
  const int top = ScaleValue(g.y(), d.screenY, d.layout);
  const int width = ScaleValue(g.width(), d.screenX, d.layout);
  const int height = ScaleValue(g.height(), d.screenY, d.layout);
  if (topLevel) {
    w->move(left, top);
    w->resize(width, height);
  } else {
    w->setGeometry(left, top, width, height);
  }
  RescaleFont(w, d);
  if (auto* t = qobject_cast<QTableView*>(w)) RescaleGrid(t, d);
  // The parts of a scroll area (viewport, headers, scroll bars) are laid
  // out by the area itself.
  if (qobject_cast<QAbstractScrollArea*>(w) != nullptr) return;
  // Child windows are skipped here; each is rescaled as a window of its own.
  for (QObject* o : w->children())
    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) RescaleWidget(c, d, false);
}

}  // namespace

int ScaleValue(int v, int screen, int layout) {
  // Equal densities or a non-positive layout return v untouched.
  if (layout <= 0 || screen == layout) return v;
  const std::int64_t p = static_cast<std::int64_t>(v) * screen;
  const std::int64_t q = p / layout;
  const std::int64_t r = p % layout;
  // Halves away from zero.
  if (2 * std::llabs(r) >= layout) return static_cast<int>(p < 0 ? q - 1 : q + 1);
  return static_cast<int>(q);
}

Density CurrentDensity() {
  Density d;
  d.layout = CurrentSettings().MyDPI;
  // Without a primary screen both screen densities keep their default of 96.
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    d.screenX = static_cast<int>(std::lround(s->logicalDotsPerInchX()));
    d.screenY = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
  }
  return d;
}

int ScaleX(int v) {
  const Density d = CurrentDensity();
  return ScaleValue(v, d.screenX, d.layout);
}
int ScaleY(int v) {
  const Density d = CurrentDensity();
  return ScaleValue(v, d.screenY, d.layout);
}

void RescaleWindow(QWidget* window, const Density& d) {
  if (window == nullptr || d.layout <= 0 || d.Same()) return;
  RescaleWidget(window, d, true);
}

}  // namespace tavo::ui
