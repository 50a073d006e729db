// O que o usuário lê quando a comunicação com a SEFAZ falha na transmissão de
// uma NFC-e: a causa em português e o que fazer. O texto técnico do
// transporte (códigos, endereço, a mensagem da biblioteca em inglês) fica no
// Erros.log, não na caixa.
#include "data/QuorCore.h"
#include "issuing/nfe/controller.nf.h"
#include "platform/PastaPrograma.h"
#include "tests/bridge/PonteApoio.h"

#include <QFile>
#include <QRegularExpression>

namespace mensagem_falha_comunicacao_test {

namespace {

const QByteArray RotaAutorizacao = QByteArrayLiteral("/ws/NFeAutorizacao4.asmx");
const QByteArray RotaConsulta = QByteArrayLiteral("/ws/NFeConsultaProtocolo4.asmx");

TRespostaHttps Perdida()
{
    TRespostaHttps r;
    r.FecharSemResposta = true;
    return r;
}

// Restos do transporte que não podem chegar ao usuário.
const QRegularExpression& Jargao()
{
    static const QRegularExpression re(QStringLiteral(
        R"(Erro Interno|Erro HTTP|URL:|https?://|Empty reply|Connection|Time Out|Timeout|refused|server|libcurl)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

class MensagemFalhaComunicacao : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        ASSERT_TRUE(sefaz.Ok()) << sefaz.Erro().toStdString();
        EmpresaCompleta();
        IniciaDox();
    }
    void TearDown() override
    {
        Dox.reset();
        DefinePonteNF(nullptr);
        TestePonte::TearDown();
    }
    static QString ErrosLog()
    {
        QFile f(CaminhoPrograma(QStringLiteral(".\\Erros.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    TServidorHttpsFalso sefaz;
};

} // namespace

// Cada falha do transporte pelo caminho da tela (Transmitir na lista de
// NFC-e): cada caixa e cada pergunta que aparece diz a causa em português, e
// o detalhe técnico está no Erros.log.
TEST_F(MensagemFalhaComunicacao, CaixasDizemACausaEmPortuguesEODetalheVaiParaOLog)
{
    struct TCaso {
        const char* nome;
        bool conectaNaSefaz;   // senão, a porta fechada (conexão recusada)
        QString causa;         // o que a caixa diz
        QString detalheNoLog;  // o texto técnico que fica no log
    } casos[] = {
        {"conexão recusada", false, QStringLiteral("o servidor da SEFAZ recusou a conexão"),
         QStringLiteral("Erro Interno: 10061")},
        {"resposta e consulta perdidas", true, QStringLiteral("a SEFAZ fechou a conexão sem responder"),
         QStringLiteral("Erro Interno: 52")},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(CaminhoPrograma(QStringLiteral(".\\Erros.log")));
        dialogos.Limpa();
        if (caso.conectaNaSefaz) {
            UsaSefaz(sefaz);
            sefaz.Responde(RotaAutorizacao, Perdida());
            sefaz.Responde(RotaConsulta, Perdida());
        }
        const int id = NFCe();
        dialogos.RespondeDoc(QString());
        // Sem nada na SEFAZ, a pergunta da contingência vem; o usuário diz não.
        if (!caso.conectaNaSefaz) dialogos.RespondeConfirma(false);
        EXPECT_FALSE(NovoNFController()->Transmite(id));

        QStringList lidos;
        for (const TDialogoRegistrado& d : dialogos.Dialogos())
            if (d.Tipo != TTipoDialogo::InputDoc) lidos << d.Titulo + QLatin1Char('\n') + d.Texto;
        ASSERT_FALSE(lidos.isEmpty());
        for (const QString& texto : lidos) {
            EXPECT_FALSE(texto.contains(Jargao())) << texto.toStdString();
        }
        EXPECT_TRUE(lidos.join(QLatin1Char('\n')).contains(caso.causa)) << lidos.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ErrosLog().contains(caso.detalheNoLog)) << ErrosLog().toStdString();
    }
}

}  // namespace mensagem_falha_comunicacao_test
