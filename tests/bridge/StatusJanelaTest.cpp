// Os textos de situação da ponte fiscal aparecem no painel "Carregando" da
// janela principal, que os registra ao nascer; sem a janela, nada quebra.
#include "app/view.principal.h"
#include "tests/bridge/PonteApoio.h"

#include <QLabel>

#include <memory>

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

} // namespace
