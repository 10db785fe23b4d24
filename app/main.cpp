#include <QApplication>

// Start-up and teardown come with the shell; until then the program only proves it links.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return 0;
}
