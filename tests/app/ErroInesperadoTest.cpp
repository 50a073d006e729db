// Tratador de erros inesperados: o texto da caixa para um erro comum e para o
// erro do banco de texto maior que o campo (as linhas amigáveis antes dele),
// o local da falha e o caminho de execução; e o caminho de um erro que escapa
// do clique de um botão ou de um item do menu.
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace erro_inesperado_test {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Cauda(const QString& local, const QStringList& caminho)
{
    QString t = QStringLiteral("--- Local da Falha ---") + CRLF;
    if (!local.isEmpty()) t += local + CRLF;
    t += CRLF + QStringLiteral("--- Caminho de Execução ---") + CRLF;
    for (const QString& q : caminho) t += q + CRLF;
    return t;
}

} // namespace

TEST(ErroInesperadoTexto, ErroComumComLocalECaminho)
{
    const QStringList caminho{QStringLiteral("balvex(TBotao::Click()+0x2a) [0x55d1]"), QStringLiteral("libQt6Widgets.so.6(+0x1f0) [0x7f01]")};
    EXPECT_EQ(TPrincipalView::TextoErroInesperado(QStringLiteral("Access denied"), caminho[0], caminho),
              QStringLiteral("Erro Inesperado: Access denied") + CRLF + CRLF + Cauda(caminho[0], caminho));
    // Sem local conhecido a linha do endereço não aparece.
    EXPECT_EQ(TPrincipalView::TextoErroInesperado(QStringLiteral("x"), QString(), {}),
              QStringLiteral("Erro Inesperado: x") + CRLF + CRLF + Cauda(QString(), {}));
}

TEST(ErroInesperadoTexto, TextoMaiorQueOCampo)
{
    const QString dica = QStringLiteral("Confira o último campo preenchido e tente de novo.");
    const QString primeira = QStringLiteral("Um valor digitado (ou colado) é maior do que o campo aceita.");
    struct Caso {
        QString mensagem;
        QString amigavel; // linhas antes do erro
    };
    const QString fb = QStringLiteral("arithmetic exception, numeric overflow, or string truncation; string right "
                                      "truncation; expected length 60, actual 75");
    const Caso casos[] = {
        // Termina com "expected length 60, actual 75".
        {fb, primeira + CRLF + QStringLiteral("O campo aceita 60 caracteres e recebeu 75.")},
        // Sem "expected length ": só a primeira frase e a dica.
        {QStringLiteral("string right truncation"), primeira},
        // ";" dentro dos 40 caracteres: só o que vem antes.
        {QStringLiteral("string right truncation; expected length 10, actual 12; At procedure X"),
         primeira + CRLF + QStringLiteral("O campo aceita 10 caracteres e recebeu 12.")},
        // Sem ";" nos 40 caracteres: usa os 40 inteiros.
        {QStringLiteral("string right truncation expected length 1234567890, actual 1234567890 abcdefghijklmnopq"),
         primeira + CRLF + QStringLiteral("O campo aceita 1234567890 caracteres e recebeu 1234567890 abcdefghij.")},
        // A mensagem montada pelo programa continua na linha seguinte.
        {QStringLiteral("TQuorDB - ExecSQL: Linha: 10\rErro ao gravar!\rErro: string right truncation; expected "
                        "length 5, actual 9\rmais uma linha"),
         primeira + CRLF + QStringLiteral("O campo aceita 5 caracteres e recebeu 9.")},
    };
    for (const Caso& c : casos) {
        const QString texto = TPrincipalView::TextoErroInesperado(c.mensagem, QStringLiteral("local"), {QStringLiteral("q1")});
        EXPECT_EQ(texto, c.amigavel + CRLF + dica + CRLF + CRLF + QStringLiteral("Erro Inesperado: ") + c.mensagem +
                             CRLF + CRLF + Cauda(QStringLiteral("local"), {QStringLiteral("q1")}))
            << c.mensagem.toStdString();
    }
}

namespace {

class ErroInesperado : public TesteComDialogos {
protected:
    void TearDown() override
    {
        janela.reset();
        Config.reset();
        Dox.reset();
        TesteComDialogos::TearDown();
    }
    std::unique_ptr<TPrincipalView> janela;
};

} // namespace

TEST_F(ErroInesperado, ErroDeUmTratadorViraACaixaEOProgramaSegue)
{
    janela = std::make_unique<TPrincipalView>(nullptr, false);
    // O que um botão faz quando o seu tratador levanta.
    TrataExcecaoEvento(std::make_exception_ptr(
        EQuor(QStringLiteral("Erro ao salvar!\rErro: string right truncation; expected length 3, actual 4"))));
    ASSERT_EQ(dialogos.Erros().size(), 1);
    const QString texto = dialogos.Erros()[0];
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Um valor digitado (ou colado) é maior do que o campo aceita.\r\n"
                                                "O campo aceita 3 caracteres e recebeu 4.\r\n"
                                                "Confira o último campo preenchido e tente de novo.\r\n\r\n"
                                                "Erro Inesperado: Erro ao salvar!\rErro: string right truncation")))
        << texto.toStdString();
    const qsizetype local = texto.indexOf(QStringLiteral("--- Local da Falha ---\r\n"));
    const qsizetype caminho = texto.indexOf(QStringLiteral("\r\n--- Caminho de Execução ---\r\n"));
    ASSERT_GT(local, 0);
    ASSERT_GT(caminho, local);
    EXPECT_GT(texto.size(), caminho + 40) << "o caminho tem quadros";
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(
        QStringLiteral("TPrincipalView - ApplicationPropertiesPrincipalException: Linha: ")));

    // Um item do menu que levanta também cai no tratador; o menu continua usável.
    dialogos.Limpa();
    janela->GeraArquivoBalanca = [](QString&, int&) -> bool { throw std::runtime_error("Access denied"); };
    janela->MenuExportBalanca->setEnabled(true);
    dialogos.RespondeConfirma(true);
    janela->MenuExportBalanca->trigger();
    ASSERT_EQ(dialogos.Erros().size(), 1);
    EXPECT_TRUE(dialogos.Erros()[0].startsWith(QStringLiteral("Erro Inesperado: Access denied\r\n\r\n--- Local da Falha ---\r\n")));
    EXPECT_TRUE(janela->PanelCarregando->isHidden());
}

// --- vencimento do certificado ------------------------------------------------------------

namespace {

class VencimentoCertificado : public TesteComDialogos {
protected:
    void SetUp() override
    {
        TesteComDialogos::SetUp();
        banco = std::make_unique<TBancoTeste>(true);
        janela = std::make_unique<TPrincipalView>(nullptr, false);
    }
    void TearDown() override
    {
        janela.reset();
        Config.reset();
        Dox.reset();
        banco.reset();
        TesteComDialogos::TearDown();
    }
    std::unique_ptr<TBancoTeste> banco;
    std::unique_ptr<TPrincipalView> janela;
};

} // namespace

TEST_F(VencimentoCertificado, LidoDoArquivoA1EMostradoNaLinha)
{
    const TCertificadosTeste& c = TCertificadosTeste::Instancia();
    ASSERT_TRUE(c.Ok()) << c.Erro().toStdString();
    ASSERT_TRUE(QFile::copy(c.PFXVencendo, pasta.Arquivo(QStringLiteral("cert.pfx"))));
    Config->SetNFTipoCert(0);
    Config->SetNFCertificadoA1(QStringLiteral(".\\cert.pfx"));

    // Sem senha não lê (nem avisa).
    Config->SetNFSenhaCert(QString());
    janela->AtualizaVencimentoCertificado();
    EXPECT_EQ(TConfig::DataParaDias(Config->GetNFCertificadoVencimento()), 0);

    // Senha errada: fica a data guardada antes.
    const QDateTime antes(QDate::currentDate().addDays(200), QTime(0, 0));
    Config->SetNFCertificadoVencimento(antes);
    Config->SetNFSenhaCert(QStringLiteral("errada"));
    janela->AtualizaVencimentoCertificado();
    EXPECT_EQ(Config->GetNFCertificadoVencimento().date(), antes.date());

    // Senha certa: a data do certificado (vence em 10 dias), linha vermelha.
    Config->SetNFSenhaCert(c.Senha);
    janela->AtualizaVencimentoCertificado();
    const qint64 dias = QDate::currentDate().daysTo(Config->GetNFCertificadoVencimento().date());
    EXPECT_TRUE(dias >= 9 && dias <= 11) << dias;
    janela->AvisaCertificado();
    EXPECT_FALSE(janela->LabelCertificado->isHidden());
    EXPECT_EQ(janela->LabelCertificado->text(), QStringLiteral("Faltam %1 dias para vencer seu certificado digital.").arg(dias));
    EXPECT_EQ(janela->LabelCertificado->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Certificado do repositório (tipo 1): nada é lido.
    Config->SetNFCertificadoVencimento(TConfig::DiasParaData(0));
    Config->SetNFTipoCert(1);
    janela->AtualizaVencimentoCertificado();
    janela->AvisaCertificado();
    EXPECT_EQ(TConfig::DataParaDias(Config->GetNFCertificadoVencimento()), 0);
    EXPECT_TRUE(janela->LabelCertificado->isHidden());
}

}  // namespace erro_inesperado_test
