// The settings windows' tests run as one program: one database build, one link.
#include <QApplication>

int runBalanceSetTests(int argc, char* argv[]);
int runConfigTests(int argc, char* argv[]);
int runConfigToolTests(int argc, char* argv[]);
int runParameterTests(int argc, char* argv[]);

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int balance = runBalanceSetTests(argc, argv);
    const int config = runConfigTests(argc, argv);
    const int parameter = runParameterTests(argc, argv);
    const int tool = runConfigToolTests(argc, argv);
    return balance || config || parameter || tool ? 1 : 0;
}
