// The smallest Qt Widgets program, built the same way as the window
// program: the reference for its start-up time. With WIDTH HEIGHT the button
// opens at that size, which sets apart what the window's area costs.
#include <QApplication>
#include <QPushButton>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPushButton button("OK");
  if (argc == 3) button.resize(std::atoi(argv[1]), std::atoi(argv[2]));
  button.show();
  return app.exec();
}
