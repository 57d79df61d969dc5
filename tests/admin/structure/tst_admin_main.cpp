// The organisation windows' tests run as one program: one database build, one link.
#include <QApplication>

int runStructureTests(int argc, char* argv[]);
int runRightsTests(int argc, char* argv[]);

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int structure = runStructureTests(argc, argv);
    const int rights = runRightsTests(argc, argv);
    return structure || rights ? 1 : 0;
}
