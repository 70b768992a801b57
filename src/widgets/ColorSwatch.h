#pragma once

#include <QFrame>
#include <cstdint>

namespace ondrix {

// A small sunken field painted with one colour (0x00BBGGRR) that reports
// clicks. Disabled, it shows the button-face colour and reports nothing.
// Space or Enter clicks it from the keyboard, so Tab can reach it.
class ColorSwatch : public QFrame {
    Q_OBJECT

  public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    uint32_t Color() const { return color_; }
    void SetColor(uint32_t bgr);
    // The colour the field shows now: its own, or the button face.
    QColor ShownColor() const;

    QSize sizeHint() const override;

  signals:
    void Clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    uint32_t color_ = 0;
    bool pressed_ = false;
};

}  // namespace ondrix
