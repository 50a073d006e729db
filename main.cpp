// Balvex: o bloco do programa.
#include "app/QuorCore.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Balvex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Balvex"));

    IniciaQuor();
    IniciaConfig();
    IniciaDox();

    int resultado = 0;
    {
        QMainWindow janela;
        janela.setWindowTitle(QStringLiteral("Balvex"));
        janela.resize(1024, 700);
        janela.show();
        resultado = app.exec();
    }
    FinalizaQuorCore();
    return resultado;
}
