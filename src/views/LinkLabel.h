// A static text that draws itself in a colour of its own and reports clicks,
// so that it serves as a link. Enter and Space on a focused link count as a
// click, and a focused link shows a focus rectangle around its text. The owner
// sets the font, linkIndex and textColour after creating it.
#pragma once

#include <QLabel>

#include <cstdint>

class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text = {}, QWidget* parent = nullptr);

    std::uint8_t linkIndex() const { return linkIndex_; }
    void setLinkIndex(std::uint8_t index) { linkIndex_ = index; }
    // 0x00BBGGRR. A new colour shows at the label's next repaint.
    std::uint32_t textColour() const { return textColour_; }
    void setTextColour(std::uint32_t colour) { textColour_ = colour; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::uint8_t linkIndex_ = 0;
    std::uint32_t textColour_ = 0;
    bool pressed_ = false;
};
