// NFC-e no balcão, NF-e de uma venda com carta de correção e cancelamento, e
// a numeração de um rascunho inutilizada: pelos controladores que as telas
// chamam, numa instalação nova, contra a autorizadora estrita.
#include "tests/aceitacao/InstalacaoNova.h"
#include "tests/support/CertificadosTeste.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "issuing/nfe/controller.nf.h"
#include "masterdata/controller.cliente.h"
#include "masterdata/controller.produto.h"
#include "masterdata/dbo.cliente.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.vendedor.h"
#include "pos/controller.venda.h"
#include "pos/dbo.caixa_item.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "pos/view.caixa.h"
#include "pos/view.caixa_fechar_venda.h"
#include "widgets/libBotao.h"
#include "restaurant/controller.faturamento.h"
#include "restaurant/dbo.item_restaurante.h"
#include "restaurant/model.item_restaurante.h"

#include <functional>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QComboBox>
#include <QRadioButton>
#include <QTableView>

namespace notas_test {

namespace {

class NotasNaInstalacaoNova : public InstalacaoNova {
protected:
    void SetUp() override
    {
        InstalacaoNova::SetUp();
        if (HasFatalFailure()) return;
        // O produto pela tela de cadastro (o grupo, o fornecedor e a
        // tributação que os combos trazem num banco novo), com os valores que
        // o usuário digita.
        {
            auto p = NovoProduto();
            p->GetGrupo()->SetID(1);
            p->GetFornecedor()->SetID(1);
            p->GetTrib()->SetID(1);
            p->SetCPROD(QStringLiteral("701"));
            p->SetXPROD(QStringLiteral("AGUA MINERAL 500ML"));
            p->SetCBARRA(QStringLiteral("7891000100103"));
            p->SetNCM(QStringLiteral("22021000"));
            p->SetUCOM(QStringLiteral("UN"));
            p->SetQTRIB(Currency(1));
            p->SetVENDA(Digitado("2,50"));
            p->SetESTOQUE(Digitado("100"));
            auto controle = NovoProdutoController();
            controle->DefinirOperacao(1).DefinirProduto(p).DefinirVoltaLista(false);
            ASSERT_TRUE(controle->salvar()) << Dialogos();
            produto = controle->GetID();
            ASSERT_GT(produto, 0);
        }
        // O cliente pela tela de cadastro (o município escolhido no combo).
        {
            auto c = NovoCliente();
            c->SetCNPJ(QStringLiteral("11.222.333/0001-81"));
            c->SetIE(QStringLiteral("110042490114"));
            c->SetINDIEDEST(1);
            c->SetRAZAO(QStringLiteral("MERCADO BOM LTDA"));
            c->SetFANTASIA(QStringLiteral("MERCADO BOM"));
            c->SetLOGRADOURO(QStringLiteral("RUA DO COMERCIO"));
            c->SetNUMERO(QStringLiteral("100"));
            c->SetBAIRRO(QStringLiteral("CENTRO"));
            c->SetCEP(1001000);
            c->SetUF(QStringLiteral("SP"));
            c->SetMUNICIPIO(QStringLiteral("SÃO PAULO"));
            c->SetCOD_MUNIC(3550308);
            auto controle = NovoClienteController();
            controle->DefinirCliente(c).DefinirOperacao(1).DefinirVoltaLista(false);
            ASSERT_TRUE(controle->salvar()) << Dialogos();
            cliente = controle->GetID();
            ASSERT_GT(cliente, 0);
        }
        // O caixa aberto neste terminal pelo botão do caixa, sem troco.
        int caixa = 0;
        ASSERT_TRUE(NovoAberturaCaixaModel()->Abrir(Config->GetTerminal(), Currency(), caixa)) << Dialogos();
        ASSERT_GT(caixa, 0);
        dialogos.Limpa();
    }

    static Currency Digitado(const char* texto)
    {
        return Currency::DeTexto(QString::fromLatin1(texto), QLatin1Char(',')).value_or(Currency());
    }

    // O código de barras lido no caixa com a quantidade: a linha do carrinho
    // como a tela do caixa grava (o produto achado pelo código, o vendedor do
    // caixa, o preço de venda do cadastro).
    void PassaNoCaixa(const QString& codigo, int quantidade)
    {
        QStandardItemModel achados;
        NovoProdutoModel()->getPorCodigo(codigo, achados, QString());
        ASSERT_EQ(achados.rowCount(), 1) << "o código " << codigo.toStdString() << " não achou um produto só";
        std::shared_ptr<IProduto> lido;
        NovoProdutoModel()->find(produto, lido);
        ASSERT_TRUE(lido && lido->GetID() == produto);
        std::shared_ptr<IVendedor> vendedor;
        NovoVendedorModel()->find(1, vendedor);
        ASSERT_TRUE(vendedor && vendedor->GetID() == 1) << "o banco novo não tem o vendedor padrão";
        auto item = NovoCaixaItem();
        item->SetProduto(lido);
        item->SetVendedor(vendedor);
        item->SetDESCR(lido->GetXPROD());
        item->SetVALOR(lido->GetVENDA());
        item->SetQTD(Currency(quantidade));
        ASSERT_TRUE(NovoCaixaItemModel()->DefinirModo(1).DefinirItem(item).salvar()) << Dialogos();
    }

    // A venda fechada no caixa (as águas passadas no caixa, pagas em dinheiro).
    int VendaFechada(int idCliente, int quantidade)
    {
        PassaNoCaixa(QStringLiteral("7891000100103"), quantidade);
        if (HasFatalFailure()) return 0;
        int venda = 0;
        const Currency total = Currency::DeBruto(int64_t(quantidade) * 25000);
        EXPECT_EQ(NovoCaixaItemModel()->TotalPDV(Config->GetTerminal()), total);
        EXPECT_TRUE(NovoVendaController()->FecharVenda(idCliente, 1, {{1, 0, total, Currency(), QString()}}, {}, venda))
            << Dialogos();
        return venda;
    }

    int produto = 0;
    int cliente = 0;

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
    PassaNoCaixa(QStringLiteral("7891000100103"), 3);
    ASSERT_FALSE(HasFatalFailure());
    // A tela do fechamento da venda, vinda do caixa: pago em dinheiro, NFC-e
    // (F11), Fechar Venda; sem CPF na nota. A venda, a nota, a transmissão e
    // o DANFCe pelo caminho da tela.
    janela->TrocaTela(TTelaId::Caixa);
    janela->DefineTelaDeVolta(TTelaId::Caixa);
    janela->TrocaTela(TTelaId::FechamentoVenda);
    auto* tela = qobject_cast<TCaixaFecharVendaView*>(janela->FrameAtual.data());
    ASSERT_NE(tela, nullptr) << Dialogos();
    janela->DefineTelaDeVolta(TTelaId::Caixa);
    tela->ComboBoxFormaPagamento->setCurrentIndex(tela->ComboBoxFormaPagamento->findData(1));
    emit tela->ComboBoxFormaPagamento->activated(tela->ComboBoxFormaPagamento->currentIndex());
    tela->btnRegistrarPagamentoClick();
    ASSERT_TRUE(tela->btnFecharVenda->isEnabled()) << Dialogos();
    // "Quer que esta passe a ser a opção padrão deste caixa?" Não.
    dialogos.RespondeConfirma(false);
    tela->OpcoesEmitir.at(2)->click();
    dialogos.Limpa();
    dialogos.RespondeDoc(QString());
    tela->btnFecharVendaClick();
    const int venda = Valor(QStringLiteral("SELECT MAX(ID) FROM VENDAS")).toInt();
    ASSERT_GT(venda, 0) << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), QStringLiteral("0")) << Dialogos();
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
    const int venda = VendaFechada(cliente, 4);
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
    // Sem impressora o DANFE A4 vira um PDF com a chave e o protocolo.
    ASSERT_FALSE(PDFsCom(chave, protocolo).isEmpty()) << "o DANFE sem impressora não virou PDF: " << Dialogos();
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

// A NF-e autorizada que some do banco volta pelo arquivo que a loja guardou
// (o protocolo sem assinatura, como a autorizadora o devolve): nada no
// arquivo prova a situação, e ela entra à espera da consulta, nem autorizada
// nem cancelada; o Consultar da tela pergunta à autorizadora e a confirma
// autorizada com o protocolo dela.
TEST_F(NotasNaInstalacaoNova, NFeImportadaAguardandoConfirmadaPeloConsultar)
{
    const int venda = VendaFechada(cliente, 2);
    ASSERT_GT(venda, 0);
    dialogos.Limpa();
    ASSERT_TRUE(NovoNFController()->EmiteDaVenda(venda, 55, QString())) << Dialogos();
    const int id = NFDaVenda(venda);
    ASSERT_GT(id, 0);
    dialogos.Limpa();
    ASSERT_TRUE(NovoNFController()->Transmite(id)) << Dialogos();
    const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM NF WHERE ID = %1").arg(id));
    ASSERT_EQ(chave.size(), 44) << Dialogos();
    const QString protocolo = sefaz.Documento(chave).Protocolo;
    ASSERT_FALSE(protocolo.isEmpty());
    const QString xml = Valor(QStringLiteral("SELECT XML FROM NF WHERE ID = %1").arg(id));
    ASSERT_TRUE(xml.contains(QStringLiteral("<protNFe"))) << xml.left(200).toStdString();
    const QString arquivo = pasta.Arquivo(QStringLiteral("guardados/%1-nfe.xml").arg(chave));
    pasta.Grava(QStringLiteral("guardados/%1-nfe.xml").arg(chave), xml.toUtf8());

    ConfiaNaACDoCertificadoDeTeste();

    // a nota some do banco (a instalação perdida)
    {
        TQuorDB db;
        for (const char* tabela : {"NF_ENVIOS", "NF_EVENTOS"}) {
            db.Query.SetSQL(QStringLiteral("DELETE FROM %1 WHERE ID_NF = :ID").arg(QLatin1String(tabela)));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.ExecSQL();
        }
        db.Query.SetSQL(QStringLiteral("DELETE FROM NF WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        db.Conexao.Commit();
    }

    dialogos.Limpa();
    dialogos.RespondeArquivos({arquivo}).RespondeConfirma(true);
    NovoNFController()->ImportaXML(55);
    const QString importada = Valor(QStringLiteral("SELECT ID FROM NF WHERE CHAVE = '%1'").arg(chave));
    ASSERT_FALSE(importada.isEmpty()) << Dialogos();
    EXPECT_TRUE(QString::fromStdString(Dialogos()).contains(QStringLiteral("Aguardando confirmação da SEFAZ")))
        << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(importada)), QStringLiteral("3"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COALESCE(NPROT, '') FROM NF WHERE ID = %1").arg(importada)), QString());

    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->Consulta(importada.toInt())) << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO, CSTAT, NPROT FROM NF WHERE ID = %1").arg(importada)),
              QStringLiteral("2|100|%1").arg(protocolo))
        << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND RESULTADO = 0").arg(importada)),
              QStringLiteral("0"));
}

// A NF-e que a autorizadora tem com outro conteúdo (a versão guardada aqui
// não é a autorizada) sai da situação pelo próprio programa: a mensagem de
// cada ação diz o caminho, e o arquivo autorizado (o da autorizadora, com o
// digest que ela registrou) toma o lugar da versão guardada pelo Importar
// XMLs; a nota fica autorizada com os valores do arquivo e é impressa.
TEST_F(NotasNaInstalacaoNova, NFeComOutroConteudoSaiPeloArquivoAutorizado)
{
    const int venda = VendaFechada(cliente, 3);
    ASSERT_GT(venda, 0);
    dialogos.Limpa();
    ASSERT_TRUE(NovoNFController()->EmiteDaVenda(venda, 55, QString())) << Dialogos();
    const int id = NFDaVenda(venda);
    ASSERT_GT(id, 0);
    dialogos.Limpa();
    ASSERT_TRUE(NovoNFController()->Transmite(id)) << Dialogos();
    const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM NF WHERE ID = %1").arg(id));
    ASSERT_EQ(chave.size(), 44) << Dialogos();
    const QString protocolo = sefaz.Documento(chave).Protocolo;
    const QString vnf = Valor(QStringLiteral("SELECT VNF FROM NF WHERE ID = %1").arg(id));
    const QString autorizado = Valor(QStringLiteral("SELECT XML FROM NF WHERE ID = %1").arg(id));
    const QString digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"))
                               .match(autorizado)
                               .captured(1);
    ASSERT_FALSE(digest.isEmpty());
    const QString arquivo = pasta.Arquivo(QStringLiteral("guardados/%1-nfe.xml").arg(chave));
    pasta.Grava(QStringLiteral("guardados/%1-nfe.xml").arg(chave), autorizado.toUtf8());
    ConfiaNaACDoCertificadoDeTeste();

    // A versão guardada aqui passa a ser outra (a que veio de outra
    // instalação, sem o diário dos envios), com outro total.
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("DELETE FROM NF_ENVIOS WHERE ID_NF = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        db.Query.SetSQL(QStringLiteral("UPDATE NF SET XML = :XML, VNF = 1 WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("XML")).SetString(QString(autorizado).replace(
            QStringLiteral("<DigestValue>") + digest, QStringLiteral("<DigestValue>b3V0cmEgdmVyc2FvIGRhIG5vdGE=")));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        db.Conexao.Commit();
    }
    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->Consulta(id)) << Dialogos();
    ASSERT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), QStringLiteral("7")) << Dialogos();
    EXPECT_TRUE(QString::fromStdString(Dialogos()).contains(QStringLiteral("Importar XMLs"))) << Dialogos();

    // Cada ação diz o que funciona: nada de Consultar, nem de "aguarda a confirmação".
    const auto recusa = [this](const std::function<void()>& acao) {
        dialogos.Limpa();
        acao();
        return QString::fromStdString(Dialogos());
    };
    for (const QString& texto :
         {recusa([id] { NovoNFController()->Imprime(id, 0); }), recusa([id] { NovoNFController()->Exclui(id); })}) {
        EXPECT_TRUE(texto.contains(QStringLiteral("Importar XMLs"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("aguarda a confirmação"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("o documento autorizada"))) << texto.toStdString();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1").arg(id)), QStringLiteral("1"));
    // Um evento registrado da chave (a carta de correção dada antes) é da
    // nota autorizada também: fica com ela, com o mesmo ID.
    const QString evento = Grava(QStringLiteral("INSERT INTO NF_EVENTOS (ID_NF, TIPO, SEQUENCIA, CHAVE, NPROT, CSTAT, "
                                                "DESCR) VALUES (%1, 2, 1, '%2', '135260000000777', 135, 'CARTA DE "
                                                "CORRECAO') RETURNING ID")
                                     .arg(id)
                                     .arg(chave));
    ASSERT_FALSE(evento.isEmpty());

    // O arquivo autorizado entra no lugar da versão guardada.
    dialogos.Limpa();
    dialogos.RespondeArquivos({arquivo}).RespondeConfirma(true);
    NovoNFController()->ImportaXML(55);
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID || '|' || SITUACAO || '|' || CSTAT || '|' || NPROT || '|' || VNF || '|' || "
                                   "COALESCE(ID_VENDA, 0) FROM NF WHERE CHAVE = '%1'")
                        .arg(chave)),
              QStringLiteral("%1|2|100|%2|%3|%4").arg(id).arg(protocolo, vnf).arg(venda))
        << Dialogos();
    EXPECT_TRUE(Valor(QStringLiteral("SELECT XML FROM NF WHERE ID = %1").arg(id)).contains(digest));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1").arg(id)), QStringLiteral("1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1 AND RESULTADO = 0").arg(id)),
              QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(ID || ':' || NPROT) FROM NF_EVENTOS WHERE ID_NF = %1").arg(id)),
              evento + QStringLiteral(":135260000000777"));

    // E é impressa como a autorizadora a tem.
    dialogos.Limpa();
    NovoNFController()->Imprime(id, 0);
    EXPECT_FALSE(PDFsCom(chave, protocolo).isEmpty()) << "o DANFE da nota autorizada não saiu: " << Dialogos();
}

// A NF-e tirada da situação de outro conteúdo pelo arquivo autorizado fica
// autorizada nas consultas seguintes: cada Consultar confere a SEFAZ com o
// documento autorizado guardado, e não com a versão enviada daqui que ele
// substituiu (ainda no diário dos envios).
TEST_F(NotasNaInstalacaoNova, NFeTiradaDoOutroConteudoNaoVoltaNaConsulta)
{
    const int venda = VendaFechada(cliente, 2);
    ASSERT_GT(venda, 0);
    dialogos.Limpa();
    ASSERT_TRUE(NovoNFController()->EmiteDaVenda(venda, 55, QString())) << Dialogos();
    const int id = NFDaVenda(venda);
    ASSERT_GT(id, 0);
    dialogos.Limpa();
    ASSERT_TRUE(NovoNFController()->Transmite(id)) << Dialogos();
    const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM NF WHERE ID = %1").arg(id));
    ASSERT_EQ(chave.size(), 44) << Dialogos();
    const QString autorizado = Valor(QStringLiteral("SELECT XML FROM NF WHERE ID = %1").arg(id));
    const QString digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"))
                               .match(autorizado)
                               .captured(1);
    ASSERT_FALSE(digest.isEmpty());
    const QString arquivo = pasta.Arquivo(QStringLiteral("guardados/%1-nfe.xml").arg(chave));
    pasta.Grava(QStringLiteral("guardados/%1-nfe.xml").arg(chave), autorizado.toUtf8());
    ConfiaNaACDoCertificadoDeTeste();

    // A versão guardada e a do diário dos envios passam a ser outra (a que
    // esta instalação mandou e a SEFAZ não autorizou).
    const QString outra = QString(autorizado).replace(QStringLiteral("<DigestValue>") + digest,
                                                      QStringLiteral("<DigestValue>b3V0cmEgdmVyc2FvIGRhIG5vdGE="));
    for (const char* sql : {"UPDATE NF SET XML = :XML WHERE ID = :ID",
                            "UPDATE NF_ENVIOS SET XML = :XML, DIGEST = 'b3V0cmEgdmVyc2FvIGRhIG5vdGE=' WHERE ID_NF = :ID"}) {
        TQuorDB db;
        db.Query.SetSQL(QString::fromLatin1(sql));
        db.Query.ParamByName(QStringLiteral("XML")).SetString(outra);
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        db.Conexao.Commit();
    }
    ASSERT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE ID_NF = %1").arg(id)), QStringLiteral("1"));
    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->Consulta(id)) << Dialogos();
    ASSERT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), QStringLiteral("7")) << Dialogos();

    dialogos.Limpa();
    dialogos.RespondeArquivos({arquivo}).RespondeConfirma(true);
    NovoNFController()->ImportaXML(55);
    ASSERT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), QStringLiteral("2")) << Dialogos();

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        dialogos.Limpa();
        EXPECT_TRUE(NovoNFController()->Consulta(id)) << Dialogos();
        EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id)), QStringLiteral("2"))
            << Dialogos();
        EXPECT_TRUE(Valor(QStringLiteral("SELECT XML FROM NF WHERE ID = %1").arg(id)).contains(digest));
    }
}

TEST_F(NotasNaInstalacaoNova, NumeroDeUmRascunhoInutilizado)
{
    const int venda = VendaFechada(cliente, 1);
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

// Uma mesa faturada no caixa e a quantidade da linha baixada (Q no caixa):
// nada do que a mesa consumiu se perde. O que está no carrinho, mais o que
// voltou para a mesa, é o que ela consumiu; fechada a venda, o faturado da
// mesa é o que a venda levou.
TEST_F(NotasNaInstalacaoNova, MesaFaturadaNoCaixaComAQuantidadeBaixadaNaoPerdeConsumo)
{
    constexpr int Mesa = 5;
    std::shared_ptr<IProduto> agua;
    NovoProdutoModel()->find(produto, agua);
    std::shared_ptr<IVendedor> vendedor;
    NovoVendedorModel()->find(1, vendedor);
    ASSERT_TRUE(agua && vendedor);
    // Três águas lançadas na mesa 5, pela tela da mesa.
    auto item = NovoItemRestaurante(TTipoItemRestaurante::Mesa);
    item->SetDONO(Mesa);
    item->SetProduto(agua);
    item->SetVendedor(vendedor);
    item->SetDESCR(agua->GetXPROD());
    item->SetVALOR(agua->GetVENDA());
    item->SetQTD(Currency(3));
    int idItem = 0;
    ASSERT_TRUE(NovoItemRestauranteModel(TTipoItemRestaurante::Mesa)->DefinirOperacao(1).DefinirItem(item).salvar(idItem))
        << Dialogos();
    ASSERT_GT(idItem, 0);
    // Faturar: o item marcado vai ao carrinho do caixa.
    TItemFaturar faturar;
    faturar.ID = idItem;
    faturar.ID_PRODUTO = produto;
    faturar.ID_VENDEDOR = 1;
    faturar.DESCR = agua->GetXPROD();
    faturar.VALOR = agua->GetVENDA();
    faturar.QTD = Currency(3);
    ASSERT_EQ(FaturaNoCaixa(TTipoItemRestaurante::Mesa, {faturar}).Faturados, 1) << Dialogos();

    // Consumo da mesa que não se perdeu: no carrinho ou na venda, mais o que está aberto na mesa.
    const auto naMesaAberto = [&] {
        return Valor(QStringLiteral("SELECT COALESCE(SUM(QTD), 0) FROM MESA_ITENS WHERE MESA = %1 AND ATIVO AND NOT "
                                    "FATURADO")
                         .arg(Mesa))
            .toDouble();
    };
    const auto noCarrinho = [&] {
        return Valor(QStringLiteral("SELECT COALESCE(SUM(QTD), 0) FROM CAIXA_ITENS WHERE ID_PRODUTO = %1").arg(produto))
            .toDouble();
    };
    ASSERT_EQ(noCarrinho() + naMesaAberto(), 3.0);

    // No caixa, Q na linha da mesa: 2 (e sim a qualquer pergunta).
    janela->TrocaTela(TTelaId::Caixa);
    auto* caixa = qobject_cast<TCaixaView*>(janela->FrameAtual.data());
    ASSERT_NE(caixa, nullptr);
    ASSERT_EQ(caixa->BufDados->rowCount(), 1);
    caixa->DBGridDados->setCurrentIndex(caixa->BufDados->index(0, 0));
    dialogos.Limpa();
    dialogos.RespondeValor(Currency(2));
    caixa->btnQtdItemClick();
    EXPECT_EQ(noCarrinho() + naMesaAberto(), 3.0)
        << "carrinho " << noCarrinho() << ", aberto na mesa " << naMesaAberto() << "; " << Dialogos();

    // Fechada a venda do que está no carrinho, a mesa tem faturado o que a venda levou.
    const Currency total = NovoCaixaItemModel()->TotalPDV(Config->GetTerminal());
    int venda = 0;
    ASSERT_TRUE(NovoVendaController()->FecharVenda(1, 1, {{1, 0, total, Currency(), QString()}}, {}, venda))
        << Dialogos();
    const double vendido =
        Valor(QStringLiteral("SELECT COALESCE(SUM(QTD), 0) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(venda)).toDouble();
    const double faturadoNaMesa =
        Valor(QStringLiteral("SELECT COALESCE(SUM(QTD), 0) FROM MESA_ITENS WHERE MESA = %1 AND ATIVO AND FATURADO")
                  .arg(Mesa))
            .toDouble();
    EXPECT_EQ(vendido + naMesaAberto(), 3.0) << "vendido " << vendido << ", aberto na mesa " << naMesaAberto();
    EXPECT_EQ(faturadoNaMesa, vendido);
}

}  // namespace notas_test
