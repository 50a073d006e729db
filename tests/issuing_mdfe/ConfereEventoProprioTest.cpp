// A conferência do arquivo de evento de um documento próprio, a mesma para
// NF-e, CT-e e MDF-e: o código da situação que cada tipo aceita, o evento de
// encerramento só quando é ele o pedido, e o XML com DTD recusado antes de
// qualquer leitura.
#include "issuing/documento/importa_proprio.h"
#include "data/QuorCore.h"
#include "tests/support/AssinaturaReal.h"
#include "tests/support/PastaTemporaria.h"

#include <gtest/gtest.h>

namespace confere_evento_proprio_test {

using namespace documento;

namespace {

QString ChaveDe(const char* modelo)
{
    // UF, ano e mês, CNPJ, modelo, série, número, forma e código; o dígito
    // verificador não importa aqui.
    return QStringLiteral("352603") + QStringLiteral("12345678000195") + QString::fromLatin1(modelo) +
           QStringLiteral("001000000123112345678") + QLatin1Char('9');
}

// A máquina do teste: uma pasta do programa com a AC dos certificados de
// teste em "Autoridades extras".
struct TMaquinaDeTeste {
    TPastaTemporaria pasta;
    TMaquinaDeTeste()
    {
        IniciaConfig();
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
    }
    ~TMaquinaDeTeste() { Config.reset(); }
};

} // namespace

TEST(ConfereEventoProprio, SituacaoETipoDoEventoPorTipoDeDocumento)
{
    const TMaquinaDeTeste maquina;
    const struct {
        const char* caso;
        TTipoProprio tipo;
        const char* sufixo;
        const char* modelo;
        int tpEvento;
        int cStat;
        TEventoProprio pedido;
        const char* motivo; // vazio: aceito
    } casos[] = {
        {"NF-e cancelada fora de prazo", TTipoProprio::NFe, "NFe", "55", 110111, 155, TEventoProprio::Cancelamento, ""},
        {"CT-e com o 155 da NF-e", TTipoProprio::CTe, "CTe", "57", 110111, 155, TEventoProprio::Cancelamento,
         "a SEFAZ não registrou o evento (cStat 155 - Evento registrado e vinculado ao documento)"},
        {"MDF-e com evento registrado sem vínculo", TTipoProprio::MDFe, "MDFe", "58", 110111, 136,
         TEventoProprio::Cancelamento, ""},
        {"MDF-e encerrado, pedido o encerramento", TTipoProprio::MDFe, "MDFe", "58", 110112, 135,
         TEventoProprio::Encerramento, ""},
        {"MDF-e cancelado, pedido o encerramento", TTipoProprio::MDFe, "MDFe", "58", 110111, 135,
         TEventoProprio::Encerramento, "o evento 110111 não é de encerramento (110112)"},
        {"NFC-e cancelada por substituição", TTipoProprio::NFe, "NFe", "65", 110112, 135, TEventoProprio::Cancelamento,
         ""},
        {"NF-e com a carta de correção", TTipoProprio::NFe, "NFe", "55", 110110, 135, TEventoProprio::Cancelamento,
         "o evento 110110 não é de cancelamento (110111 ou 110112)"},
        {"MDF-e com o código do cancelamento por substituição", TTipoProprio::MDFe, "MDFe", "58", 110112, 135,
         TEventoProprio::Cancelamento, "o evento 110112 não é de cancelamento (110111)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TEventoProcessadoTeste e;
        e.Sufixo = QString::fromLatin1(c.sufixo);
        e.Chave = ChaveDe(c.modelo);
        e.tpEvento = c.tpEvento;
        e.cStat = c.cStat;
        const QString xml = e.Xml();
        ASSERT_FALSE(xml.isEmpty()) << TCertificadosTeste::Instancia().Erro().toStdString();
        const TEventoConferido r = ConfereEventoProprio(xml, {c.tipo, e.Chave, QString()}, c.pedido);
        EXPECT_EQ(r.Motivo, QString::fromUtf8(c.motivo));
        EXPECT_EQ(r.Aceito, r.Motivo.isEmpty());
        if (r.Aceito) {
            EXPECT_EQ(r.cStat, c.cStat);
            EXPECT_EQ(r.nProt, e.nProt);
            EXPECT_EQ(r.XML, xml);
        }
    }
}

TEST(ConfereEventoProprio, DTDEDocumentoDeOutroTipoSaoRecusados)
{
    const TMaquinaDeTeste maquina;
    TEventoProcessadoTeste e;
    e.Chave = ChaveDe("58");
    const QString xml = e.Xml();
    ASSERT_FALSE(xml.isEmpty());
    const TDocumentoProprio mdfe{TTipoProprio::MDFe, e.Chave, QString()};
    const QString comDTD = QStringLiteral("<!DOCTYPE procEventoMDFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") + xml;
    EXPECT_EQ(ConfereEventoProprio(comDTD, mdfe, TEventoProprio::Cancelamento).Motivo,
              QStringLiteral("não é um XML legível"));
    // O evento de MDF-e apresentado como o de um CT-e.
    EXPECT_EQ(ConfereEventoProprio(xml, {TTipoProprio::CTe, e.Chave, QString()}, TEventoProprio::Cancelamento).Motivo,
              QStringLiteral("não é um evento de CT-e processado pela SEFAZ (o arquivo começa com <procEventoMDFe>)"));
    EXPECT_EQ(MensagemArquivoRecusado(QStringLiteral("/tmp/x/abc-mdfe-cancelado.xml"),
                                      ConfereEventoProprio(comDTD, mdfe, TEventoProprio::Cancelamento)),
              QStringLiteral("O arquivo \"abc-mdfe-cancelado.xml\" foi deixado de lado: não é um XML legível."));
}

}  // namespace confere_evento_proprio_test
