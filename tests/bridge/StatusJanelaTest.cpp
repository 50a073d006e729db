// Os textos de situação da ponte fiscal aparecem no painel "Carregando" da
// janela principal, que os registra ao nascer; sem a janela, nada quebra.
#include "app/view.principal.h"
#include "tests/bridge/PonteApoio.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace status_janela_test {

namespace {

class StatusJanela : public TestePonte {};

TEST_F(StatusJanela, JanelaPrincipalMostraOsTextosDaPonte)
{
    auto janela = std::make_unique<TPrincipalView>(nullptr, false);
    ASSERT_TRUE(janela->LabelDescr);
    AtualizaStatus(QStringLiteral("Transmitindo a NF para a SEFAZ..."));
    EXPECT_EQ(janela->LabelDescr->text(), "Transmitindo a NF para a SEFAZ...");
    AtualizaStatus(QStringLiteral("SEFAZ não respondeu. Nova tentativa em 7 segundos..."));
    EXPECT_EQ(janela->LabelDescr->text(), "SEFAZ não respondeu. Nova tentativa em 7 segundos...");
    EXPECT_TRUE(Situacoes.isEmpty()) << "a janela toma o lugar de quem mostrava antes";

    // A janela fechada não recebe mais os textos (e nada quebra).
    janela.reset();
    AtualizaStatus(QStringLiteral("Consultando a NF na SEFAZ..."));
}

// Uma tecla e uma chamada enfileirada (como a troca de tela) que chegam
// enquanto a ponte mostra o que está fazendo esperam o fim da operação: o
// texto aparece, mas nada mais é atendido no meio dela.
TEST_F(StatusJanela, TextoDeSituacaoNaoAtendeTeclasNemChamadasNoMeioDaOperacao)
{
    auto janela = std::make_unique<TPrincipalView>(nullptr, false);
    QLineEdit campo;
    campo.show();
    int chamadas = 0;
    QCoreApplication::postEvent(&campo, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QMetaObject::invokeMethod(&campo, [&chamadas] { ++chamadas; }, Qt::QueuedConnection);

    AtualizaStatus(QStringLiteral("Transmitindo para a SEFAZ..."));
    AtualizaStatus(QStringLiteral("Consultando a NF na SEFAZ..."));
    EXPECT_EQ(janela->LabelDescr->text(), "Consultando a NF na SEFAZ...");
    EXPECT_TRUE(campo.text().isEmpty()) << "a tecla foi atendida no meio da operação";
    EXPECT_EQ(chamadas, 0) << "uma chamada enfileirada rodou no meio da operação";

    // Terminada a operação, o laço de eventos atende o que ficou na fila.
    QCoreApplication::processEvents();
    EXPECT_EQ(campo.text(), QStringLiteral("a"));
    EXPECT_EQ(chamadas, 1);
}

} // namespace

}  // namespace status_janela_test
