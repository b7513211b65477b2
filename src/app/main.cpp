#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Spriteloom Ver 9.99");
    window.setFixedSize(658, 469);
    window.show();
    return app.exec();
}
