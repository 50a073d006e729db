// Só o apresentador abre caixas de mensagem e diálogos padrão do Qt: todo o
// resto do programa passa por Tools, para os testes poderem roteirizar tudo.
#include "tests/support/PastaTemporaria.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace dialogos_so_pelo_apresentador_test {

TEST(DialogosSoPeloApresentador, NenhumOutroFonteAbreDialogoDoQt)
{
    const QRegularExpression proibido(
        QStringLiteral(R"(\b(QMessageBox|QFileDialog|QInputDialog|QColorDialog|QFontDialog|QErrorMessage)\b)"));
    const QStringList pastas{"app", "data", "masterdata", "pos", "issuing", "fiscal", "purchases", "restaurant",
                             "platform", "widgets", "bridge"};
    QStringList achados;
    for (const QString& p : pastas) {
        QDirIterator it(PastaFontes() + "/" + p, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString arquivo = it.next();
            // O apresentador Qt é o único que abre as janelas do Qt.
            if (arquivo.endsWith("/widgets/QuorApresentadorQt.cpp")) continue;
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString texto = QString::fromUtf8(f.readAll());
            if (texto.contains(proibido)) achados << arquivo.mid(PastaFontes().size() + 1);
        }
    }
    EXPECT_TRUE(achados.isEmpty()) << "abrem diálogos do Qt fora do apresentador: "
                                   << achados.join(", ").toStdString();
}

}  // namespace dialogos_so_pelo_apresentador_test
