// O diálogo de arquivos do programa (Tools->AbreArquivo e os outros) em
// português numa máquina de outro idioma: datas "dd/mm/aaaa hh:mm" (não
// "16 Dec 2026"), os botões e os títulos das colunas traduzidos pelo arquivo
// do Qt que o programa leva.
#include "widgets/QuorApresentadorQt.h"
#include "widgets/QuorJanelaTela.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace dialogo_arquivo_idioma_test {

TEST(DialogoArquivoIdioma, DatasEBotoesEmPortugues)
{
    ASSERT_TRUE(InstalaTraducoesQt());
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("nota.xml"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<nota/>");
    }
    {
        // A hora do arquivo depois de fechado (fechar grava de novo).
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 16), QTime(15, 22)), QFileDevice::FileModificationTime));
    }
    // O diálogo abre na pasta atual.
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));

    QString data, titulo, abrir, cancelar;
    int larguraData = 0, precisaData = 0;
    bool dentro = false;
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        // A janela modal aparece na primeira volta do laço dela.
        QFileDialog* dialogo = nullptr;
        for (int i = 0; i < 100 && !dialogo; ++i) {
            QCoreApplication::processEvents();
            dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        }
        if (!dialogo) return;
        abriu = true;
        abrir = dialogo->labelText(QFileDialog::Accept);
        cancelar = dialogo->labelText(QFileDialog::Reject);
        // A lista em detalhes, como o usuário a vê; a pasta é lida numa
        // thread do Qt: espera o arquivo aparecer (no máximo 10 s).
        if (auto* lista = dialogo->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QAbstractItemModel* m = lista->model();
            titulo = m->headerData(3, Qt::Horizontal).toString();
            for (int volta = 0; volta < 1000 && data.isEmpty(); ++volta) {
                QCoreApplication::processEvents();
                const QModelIndex raiz = lista->rootIndex();
                for (int l = 0; l < m->rowCount(raiz); ++l)
                    if (m->index(l, 0, raiz).data().toString() == QLatin1String("nota.xml"))
                        data = m->index(l, 3, raiz).data().toString();
                if (data.isEmpty()) QThread::msleep(10);
            }
            // A data inteira na coluna (a lista mostra "16/12/…" quando não cabe).
            QCoreApplication::processEvents();
            larguraData = lista->header()->sectionSize(3);
            precisaData = lista->fontMetrics().horizontalAdvance(data) + 8;
            dentro = lista->header()->sectionViewportPosition(3) + larguraData <= lista->viewport()->width();
        }
        dialogo->reject();
    });
    QString escolhido;
    EXPECT_FALSE(NovoApresentadorQt()->AbreArquivo(QStringLiteral("Abrir XML"), QStringLiteral("XML|*.xml"), escolhido));
    QDir::setCurrent(antes);

    ASSERT_TRUE(abriu);
    EXPECT_EQ(data, QStringLiteral("16/12/2026 15:22"));
    EXPECT_GE(larguraData, precisaData);
    EXPECT_TRUE(dentro) << "a coluna da data passa da lista";
    EXPECT_FALSE(titulo.isEmpty());
    EXPECT_NE(titulo, QStringLiteral("Date Modified"));
    EXPECT_FALSE(abrir.contains(QStringLiteral("Open"))) << abrir.toStdString();
    EXPECT_EQ(cancelar.remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

} // namespace dialogo_arquivo_idioma_test
