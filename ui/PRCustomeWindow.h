#pragma once

#include <QWidget>

#include <functional>

class QMHeaderView;
class QVBoxLayout;

// The main window: frameless, with its own 25-point header across the top (kept there when the
// window resizes) that holds the title-bar buttons, and moved by dragging its background.
// Closing it by any means other than the close button asks the close handler.
class PRCustomeWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 25;

    explicit PRCustomeWindow(QWidget *parent = nullptr);

    QMHeaderView *headerView() const { return header_; }
    // The area under the header, for the window's content.
    QWidget *contentView() const { return content_; }
    void UpdateWindowImage(const QPixmap &picture);
    // Places `view` in the header at `x` points from the left edge, pinned to the top right:
    // it keeps its distance from the right edge when the window resizes.
    void addViewToTitleBar(QWidget *view, int x);
    // Keeps `view` centred in the header.
    void setCentredTitleView(QWidget *view);
    void setBackgroundColor(const QColor &colour);

    // Asked when the window is about to close; returning false keeps it open.
    void setCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int frameWidth() const;
    struct TitleBarView {
        QWidget *view;
        int rightMargin;
    };
    void layoutHeader();

    QMHeaderView *header_ = nullptr;
    QWidget *content_ = nullptr;
    std::vector<TitleBarView> titleBarViews_;
    QWidget *centredTitle_ = nullptr;
    std::function<bool()> closeHandler_;
    QPoint dragOffset_;
    bool dragging_ = false;
    QColor background_ = Qt::white;
};
