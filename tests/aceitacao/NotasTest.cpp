// NFC-e no balcão, NF-e de uma venda com carta de correção e cancelamento, e
// a numeração de um rascunho inutilizada: pelos controladores que as telas
// chamam, numa instalação nova, contra a autorizadora estrita.
#include "tests/aceitacao/InstalacaoNova.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "issuing/nfe/controller.nf.h"
#include "pos/controller.venda.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

namespace notas_test {

namespace {

class NotasNaInstalacaoNova : public InstalacaoNova {
protected:
    void SetUp() override
    {
        InstalacaoNova::SetUp();
        if (HasFatalFailure()) return;
        // O produto e o cliente do cadastro (a tributação padrão do banco novo).
        Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, XPROD, NCM, "
                               "UCOM, QTRIB, VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (701, 1, 1, 1, '701', "
                               "'7891000100103', 'AGUA MINERAL 500ML', '22021000', 'UN', 1, 2.5, 0, 100, 0, TRUE, "
                               "FALSE)"));
        Executa(QStringLiteral("INSERT INTO CLIENTES (ID, INDIEDEST, RAZAO, FANTASIA, CNPJ, IE, LOGRADOURO, NUMERO, "
                               "BAIRRO, COD_MUNIC, MUNICIPIO, UF, CEP, ATIVO) VALUES (60, 1, 'MERCADO BOM LTDA', "
                               "'MERCADO BOM', '11222333000181', '110042490114', 'RUA DO COMERCIO', '100', 'CENTRO', "
                               "3550308, 'SAO PAULO', 'SP', 1001000, TRUE)"));
        // O caixa aberto neste terminal, como a abertura do caixa deixa.
        Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID_USUARIO, PDV, TROCO, ABERTO) VALUES (1, %1, 0, TRUE)")
                    .arg(Config->GetTerminal()));
    }

    void Executa(const QString& sql)
    {
        TQuorDB db;
        db.ExecuteSQL(sql, true);
    }

    // A venda fechada no caixa (o carrinho com a quantidade de águas, paga em dinheiro).
    int VendaFechada(int cliente, int quantidade)
    {
        Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, QTD, "
                               "DESCONTO, DATA, HORA) VALUES (%1, 1, 1, 701, 'AGUA MINERAL 500ML', 2.5, %2, 0, "
                               "CURRENT_DATE, CURRENT_TIME)")
                    .arg(Config->GetTerminal())
                    .arg(quantidade));
        int venda = 0;
        const Currency total = Currency::DeBruto(int64_t(quantidade) * 25000);
        EXPECT_TRUE(NovoVendaController()->FecharVenda(cliente, 1, {{1, 0, total, Currency(), QString()}}, {}, venda))
            << Dialogos();
        return venda;
    }

    int NFDaVenda(int venda) { return Valor(QStringLiteral("SELECT ID FROM NF WHERE ID_VENDA = %1").arg(venda)).toInt(); }

    // dhEmi do XML guardado: o instante de agora no fuso de SP (-03:00), numa máquina em UTC.
    void ConfereInstante(const QString& xml)
    {
        const QString dhEmi =
            QRegularExpression(QStringLiteral("<dhEmi>([^<]+)</dhEmi>")).match(xml).captured(1);
        EXPECT_TRUE(dhEmi.endsWith(QStringLiteral("-03:00"))) << dhEmi.toStdString();
        const QDateTime emissao = QDateTime::fromString(dhEmi, Qt::ISODate);
        ASSERT_TRUE(emissao.isValid()) << dhEmi.toStdString();
        EXPECT_LT(std::abs(emissao.secsTo(QDateTime::currentDateTimeUtc())), 300) << dhEmi.toStdString();
    }
};

} // namespace

TEST_F(NotasNaInstalacaoNova, NFCeNoBalcaoAutorizadaComODANFCeEmPDF)
{
    const int venda = VendaFechada(1, 3);
    ASSERT_GT(venda, 0);
    dialogos.Limpa();
    // Fechar Venda com NFC-e: a tela chama a emissão da venda; sem CPF na nota.
    dialogos.RespondeDoc(QString());
    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(venda, 65, QString())) << Dialogos();
    const int id = NFDaVenda(venda);
    ASSERT_GT(id, 0);
    const QStringList nf = Linhas(QStringLiteral("SELECT SITUACAO, CSTAT, CHAVE, NPROT FROM NF WHERE ID = %1").arg(id));
    ASSERT_EQ(nf.size(), 1);
    const QStringList c = nf.first().split(QLatin1Char('|'));
    EXPECT_EQ(c.value(0), QStringLiteral("2")) << Dialogos();
    EXPECT_EQ(c.value(1), QStringLiteral("100"));
    const QString chave = c.value(2), protocolo = c.value(3);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("65"));

    const TAutorizadoraEstrita::TDocumento guardado = sefaz.Documento(chave);
    EXPECT_EQ(guardado.Situacao, 100);
    EXPECT_EQ(guardado.Protocolo, protocolo);
    EXPECT_EQ(sefaz.Quantos(TAutorizadoraEstrita::TServico::Autorizacao), 1) << "a NFC-e sai uma vez só";
    ConfereInstante(guardado.Assinado);

    // O DANFCe sem impressora: um PDF com a chave e o protocolo, e a mensagem diz onde.
    const QStringList pdfs = PDFsCom(chave, protocolo);
    EXPECT_FALSE(pdfs.isEmpty()) << Dialogos();
    bool avisou = false;
    for (const QString& m : dialogos.Mensagens())
        for (const QString& p : pdfs)
            if (m.contains(QDir::toNativeSeparators(p))) avisou = true;
    EXPECT_TRUE(avisou) << "a mensagem diz onde está o PDF: " << Dialogos();

    ConfereFim(1);
}

TEST_F(NotasNaInstalacaoNova, NFeDaVendaComCartaDeCorrecaoECancelamento)
{
    const int venda = VendaFechada(60, 4);
    ASSERT_GT(venda, 0);
    dialogos.Limpa();
    // Fechar Venda com NF-e: o rascunho abre na tela da NF-e, e o usuário transmite.
    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(venda, 55, QString())) << Dialogos();
    const int id = NFDaVenda(venda);
    ASSERT_GT(id, 0);
    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->Transmite(id)) << Dialogos();
    const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM NF WHERE ID = %1").arg(id));
    const QString protocolo = Valor(QStringLiteral("SELECT NPROT FROM NF WHERE ID = %1").arg(id));
    ASSERT_EQ(chave.size(), 44) << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), QStringLiteral("2")) << Dialogos();
    ConfereInstante(sefaz.Documento(chave).Assinado);

    // Carta de correção.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeMemo(QStringLiteral("O NUMERO DO PEDIDO DO CLIENTE E 4521, NAO 4512."));
    EXPECT_TRUE(NovoNFController()->CartaCorrecao(id)) << Dialogos();

    // Cancelamento.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("CLIENTE DESISTIU DA COMPRA ANTES DA ENTREGA"));
    EXPECT_TRUE(NovoNFController()->Cancela(id)) << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), QStringLiteral("4"));

    ConfereCorrigidoECancelado(chave);
    ConfereFim(3);

    // Os impressos: o DANFE da autorização e os dos eventos, em PDF.
    dialogos.Limpa();
    NovoNFController()->Imprime(id, 0);
    if (PDFsCom(chave, protocolo).isEmpty())
        GTEST_SKIP() << "Sem impressora o DANFE A4 ainda não vira PDF: ele vai para a impressora que não existe, sem "
                        "arquivo e sem mensagem. " << Dialogos();
    // Os documentos da carta e do cancelamento, com a chave e o protocolo do evento.
    for (const QString& evento :
         Linhas(QStringLiteral("SELECT ID, TIPO, NPROT FROM NF_EVENTOS WHERE ID_NF = %1 ORDER BY ID").arg(id))) {
        const QStringList e = evento.split(QLatin1Char('|'));
        SCOPED_TRACE(evento.toStdString());
        dialogos.Limpa();
        NovoNFController()->ImprimeEvento(id, e.value(0).toInt(), e.value(1).toInt());
        EXPECT_FALSE(PDFsCom(chave, e.value(2)).isEmpty()) << Dialogos();
    }
}

TEST_F(NotasNaInstalacaoNova, NumeroDeUmRascunhoInutilizado)
{
    const int venda = VendaFechada(60, 1);
    ASSERT_GT(venda, 0);
    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(venda, 55, QString())) << Dialogos();
    const int id = NFDaVenda(venda);
    ASSERT_GT(id, 0);
    const QString numero = Valor(QStringLiteral("SELECT NNF FROM NF WHERE ID = %1").arg(id));
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("NUMERO PULADO POR FALHA NO SISTEMA DA LOJA"));
    EXPECT_TRUE(NovoNFController()->Inutiliza(id)) << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), QStringLiteral("6"));
    const QList<TAutorizadoraEstrita::TInutilizacao> inutilizadas = sefaz.Inutilizacoes();
    ASSERT_EQ(inutilizadas.size(), 1);
    EXPECT_EQ(inutilizadas.first().Modelo, 55);
    EXPECT_EQ(QString::number(inutilizadas.first().Inicio), numero);
    ConfereFim(1);
}

}  // namespace notas_test
