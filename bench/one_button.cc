// The smallest Qt Widgets program, built the same way as the window
// program: the reference for its start-up time.
#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPushButton button("OK");
  button.show();
  return app.exec();
}
