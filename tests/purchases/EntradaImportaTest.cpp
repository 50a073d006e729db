// Importação de XML de fornecedor para a entrada de estoque: as recusas (nada
// gravado), a nota que entra com fornecedor cadastrado e itens casados por
// vínculo e código de barras, o fracionamento reaplicado ou para conferir, e
// o custo unitário com a metade para o par.
#include "tests/purchases/ComprasTeste.h"
#include "tests/support/Ferramentas.h"
#include "tests/support/MutacaoXml.h"

#include <QRegularExpression>
#include <QStandardItemModel>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace entrada_importa_test {

namespace {

// Adds nothing to TesteCompras: the empty subclass only gives the suite its own name, and the
// database, the configuration and the helpers used below come from the base. The tests count
// absolute rows in ENTRADA_XML and FORNECEDORES, so they rely on each test starting with no entry
// and no supplier with an ID above 1.
class EntradaImporta : public TesteCompras {};

// O fim do resumo da nota que entra sem a palavra da SEFAZ.
const QString AConfirmar = QStringLiteral(" A autorização desta nota na SEFAZ AINDA NÃO ESTÁ CONFIRMADA: o XML não traz a "
                                          "resposta assinada pela SEFAZ. Use \"Consultar SEFAZ\" na lista de entradas "
                                          "para confirmar.");

// Each case goes through importaXml on its own and must come back false with its reason. The
// tables are counted once, after the loop, so a single case that wrote a row is enough to fail the
// test.
TEST_F(EntradaImporta, RecusasNaoGravamNada)
{
    struct Caso {
        const char* nome;
        QString xml;
        QString mensagem;
        // Set where the importer's text goes on with detail that the test does not pin, such as
        // which schema rule was broken; the other cases compare the whole message.
        bool prefixo = false;  // a mensagem é o começo do texto
    };
    // Starts from the default note, which the importer accepts, and applies the change, so a
    // refusal can be put down to what the case altered. The parameter is auto because each lambda
    // passed in has a type of its own.
    auto nota = [](auto muda) {
        TNotaFornecedor n;
        muda(n);
        return XmlNota(n);
    };
    // Um evento processado verdadeiro (assinado, no schema): não é uma nota.
    TEventoProcessadoTeste ev;
    // The event is built for the same key as the default note and signed with the supplier's
    // certificate, so it differs from an importable file by its kind and not by a bad signature or
    // a foreign key.
    ev.Sufixo = QStringLiteral("NFe");
    ev.Chave = ChaveNota(TNotaFornecedor());
    ev.PFX = EmpresaDeTeste(CnpjFornecedor);
    const QString evento = ev.Xml();
    ASSERT_FALSE(evento.isEmpty());
    const QString naoCompra = QStringLiteral("O arquivo não contém uma NF-e/NFC-e (evento ou XML de outro tipo).");
    // The first case is three spaces, not an empty string: blank text must also count as nothing
    // to import. Each entry holds the name for the trace, the XML, the expected message and, when
    // needed, the prefix flag.
    const QList<Caso> casos = {
        {"vazio", QStringLiteral("   "), QStringLiteral("Nada a importar: nem arquivo, nem XML.")},
        {"evento", evento, naoCompra},
        {"outro XML", QStringLiteral("<pedido><item/></pedido>"),
         QStringLiteral("O arquivo não foi importado: o arquivo começa por <pedido>, que não é uma forma de NF-e/NFC-e"),
         true},
        {"quebrado", QStringLiteral("<nfeProc><NFe><infNFe Id=\"NFe1\"><ide></NFe>"),
         QStringLiteral("O arquivo não foi importado: não é um XML legível"), true},
        {"entidade externa",
         QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") +
             nota([](TNotaFornecedor& n) {
                 // The company name becomes a reference to the entity declared in the DOCTYPE
                 // placed in front, so reading the name would mean opening the local file. The
                 // note's own first 38 characters are dropped, the length of an XML declaration
                 // with version 1.0 and encoding UTF-8, because a declaration is legal only at the
                 // very start and the new header already brings one.
                 n.razao = QStringLiteral("&x;");
                 n.assinada = false;
             }).mid(38),
         QStringLiteral("O arquivo não foi importado: "), true},
        // o modelo e os itens estão no schema: a nota fora dele não é lida
        {"modelo 57", nota([](TNotaFornecedor& n) { n.modelo = 57; }),
         QStringLiteral("O arquivo não foi importado: o arquivo não segue o schema oficial de <nfeProc> versão 4.00"),
         true},
        {"sem itens", nota([](TNotaFornecedor& n) { n.itens.clear(); }),
         QStringLiteral("O arquivo não foi importado: o arquivo não segue o schema oficial de <nfeProc> versão 4.00"),
         true},
        {"cancelada", nota([](TNotaFornecedor& n) { n.cStat = 101; }), QStringLiteral("Esta nota está CANCELADA na SEFAZ.")},
        {"denegada 110", nota([](TNotaFornecedor& n) { n.cStat = 110; }), QStringLiteral("Esta nota está DENEGADA na SEFAZ.")},
        {"denegada 301", nota([](TNotaFornecedor& n) { n.cStat = 301; }), QStringLiteral("Esta nota está DENEGADA na SEFAZ.")},
        {"denegada 302", nota([](TNotaFornecedor& n) { n.cStat = 302; }), QStringLiteral("Esta nota está DENEGADA na SEFAZ.")},
        {"duplicidade 204",
         nota([](TNotaFornecedor& n) {
             // Both fields are set because the message quotes both: the number 204 and the reason
             // text. Any status other than 100 and 150 is turned away, but cancelled and denied
             // notes have wording of their own in the cases above.
             n.cStat = 204;
             n.xMotivo = QStringLiteral("Rejeição: Duplicidade de NF-e");
         }),
         QStringLiteral("Situação 204 na SEFAZ: Rejeição: Duplicidade de NF-e. Só entram 100 e 150 (ou XML sem protocolo).")},
        {"nota própria", nota([](TNotaFornecedor& n) { n.emitente = CnpjLoja; }),
         QStringLiteral("Esta nota foi emitida por VOCÊ: é documento seu de saída, e quem trata nota própria é a importação "
                        "de XML da tela de NF.")},
        {"sem destinatário", nota([](TNotaFornecedor& n) { n.destDoc.clear(); }),
         QStringLiteral("O XML não traz destinatário, então não há como provar que a compra é sua.")},
        {"outro destinatário",
         nota([](TNotaFornecedor& n) { n.destDoc = QStringLiteral("<CNPJ>11111111000191</CNPJ>"); }),
         QStringLiteral("O destinatário desta nota é 11111111000191, e não a sua loja (%1): não é uma compra sua.")
             .arg(CnpjLoja)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh result for each case, so a message left by the previous one cannot satisfy the
        // next.
        TRetornoEntradaXml r;
        EXPECT_FALSE(NovoEntradaXmlModel()->importaXml(c.xml, r));
        EXPECT_FALSE(r.Sucesso);
        // The two branches have no braces around the macros; GoogleTest writes its assertions so
        // that this else still belongs to the outer if.
        if (c.prefixo)
            EXPECT_TRUE(r.Mensagem.startsWith(c.mensagem)) << r.Mensagem.toStdString();
        else
            EXPECT_EQ(r.Mensagem, c.mensagem);
    }
    // The supplier is registered before the note is written, so an empty ENTRADA_XML alone would
    // not show that a refusal came early enough. The second count shows that no refused XML left a
    // supplier behind.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FORNECEDORES WHERE ID > 1")), 0);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    // Arquivo: inexistente, grande demais; loja sem CNPJ nem CPF.
    TRetornoEntradaXml r;
    EXPECT_FALSE(NovoEntradaXmlModel()->importaArquivo(pasta.Arquivo(QStringLiteral("nao-existe.xml")), r));
    EXPECT_EQ(r.Mensagem, QStringLiteral("Arquivo não encontrado."));
    // The file is a valid note followed by as many blanks as the limit allows in total, so it
    // passes the limit whatever the size of the note. Blanks after the root element are legal XML,
    // which leaves the size as the reason for the refusal.
    const QString grande = Arquivo(QStringLiteral("grande.xml"),
                                   XmlNota(TNotaFornecedor()) + QString(EntradaXml::TamanhoMaximoXml, QLatin1Char(' ')));
    EXPECT_FALSE(NovoEntradaXmlModel()->importaArquivo(grande, r));
    EXPECT_EQ(r.Mensagem, QStringLiteral("O XML tem mais de 10 MB e não é uma NF-e: não foi lido."));
    // Without either number there is nothing to compare the recipient with, so even a valid note
    // is refused. This comes last because the emptied configuration stays in force for any import
    // made after it in this test.
    Config->SetCNPJ(QString());
    Config->SetCPF(QString());
    EXPECT_FALSE(NovoEntradaXmlModel()->importaXml(XmlNota(TNotaFornecedor()), r));
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("O CNPJ/CPF da loja não está preenchido na Configuração")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 0);
}

// O caminho dos documentos de fora, para a nota do fornecedor: só entra a
// nota que ele assinou, e a situação na SEFAZ só vale pela palavra dela (a
// resposta assinada por uma autorizadora, ligada à assinatura da nota). A
// nota feita à mão, a alterada depois de assinada, a assinada por outro e a
// resposta de outra versão ficam de fora com o motivo; a verdadeira com a
// resposta sem assinatura (como o fornecedor a manda) entra a confirmar.
TEST_F(EntradaImporta, SoANotaDoFornecedorEASituacaoPelaPalavraDaSefaz)
{
    // The protocols signed further down go through xmlsec1, so the test stops here if the tool is
    // absent instead of failing later with messages about signatures.
    ASSERT_TRUE(TemFerramenta(QStringLiteral("xmlsec1")));
    const QString fornecedor = EmpresaDeTeste(CnpjFornecedor);
    const QString autorizadora = AutorizadoraDeTeste(QStringLiteral("nfe"));
    // The subject of this certificate carries the supplier's own CNPJ, yet the note signed with it
    // must be refused as not being the issuer's: the number written in the name is not enough.
    const QString outro = CertificadoPorContaPropria(pasta.Caminho(), QStringLiteral("/C=BR/CN=FORNECEDOR:") + CnpjFornecedor);
    ASSERT_FALSE(fornecedor.isEmpty());
    ASSERT_FALSE(autorizadora.isEmpty());
    ASSERT_FALSE(outro.isEmpty());
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    // O protocolo assinado por quem o pfx diz, como a SEFAZ o junta (o
    // namespace do invólucro, sem repetir).
    auto protocoloAssinado = [&ns](QString xml, const QString& pfx) {
        // Cuts the protocol out of the note; 10 is the length of its closing tag, so fim lands
        // just after it. The note passed in must have a protocol: with none, indexOf gives -1 and
        // the cut would be meaningless.
        const qsizetype ini = xml.indexOf(QStringLiteral("<protNFe"));
        const qsizetype fim = xml.indexOf(QStringLiteral("</protNFe>")) + 10;
        QString prot = xml.mid(ini, fim - ini);
        // Once cut out, the fragment no longer inherits the namespace of the envelope, and the
        // namespace is part of what gets signed. It is declared here for signing and removed again
        // before the fragment goes back, where the envelope supplies the same one and the signed
        // content stays equivalent.
        prot.replace(QStringLiteral("<protNFe versao"), QStringLiteral("<protNFe xmlns=\"%1\" versao").arg(ns));
        // The signature refers to the signed element by its Id, so infProt needs one. Its digits
        // are the protocol number that the confirmed case later expects to find in NPROT.
        prot.replace(QStringLiteral("<infProt>"), QStringLiteral("<infProt Id=\"ID135260000012345\">"));
        QString erro;
        QString assinado = AssinaComXmlsec(prot, pfx, true, &erro);
        EXPECT_FALSE(assinado.isEmpty()) << erro.toStdString();
        assinado.replace(QStringLiteral(" xmlns=\"%1\"").arg(ns), QString());
        return xml.left(ini) + assinado + xml.mid(fim);
    };
    struct TCaso {
        const char* caso;
        QString xml;
        // A piece of the refusal text, looked for anywhere in the message. It also steers the
        // loop: an empty reason means the note has to be stored.
        QString motivo;      // vazio: entra
        bool confirmada = false;
    };
    // Every note built here takes the next number, 701, 702 and so on. The number is part of the
    // access key, so no case is refused as a repeat of an earlier one and each can be counted by
    // its own key.
    int numero = 700;
    auto nota = [&numero](const std::function<void(TNotaFornecedor&)>& muda = {}) {
        TNotaFornecedor n;
        n.numero = ++numero;
        // The default argument is an empty std::function, and calling one throws
        // bad_function_call, hence the test before the call.
        if (muda) muda(n);
        return n;
    };
    std::vector<TCaso> casos;
    casos.push_back({"verdadeira, com o protocolo sem assinatura (como o fornecedor manda)", XmlNota(nota()), {}});
    casos.push_back({"verdadeira, sem protocolo", XmlNota(nota([](TNotaFornecedor& n) { n.semProtocolo = true; })), {}});
    casos.push_back({"verdadeira, com o protocolo assinado pela autorizadora",
                     protocoloAssinado(XmlNota(nota()), autorizadora), {}, true});
    // The protocol inside claims status 100, but the note has no signature, which the layout
    // requires. The schema check already turns it away, so the expected reason is the schema and
    // not the signature.
    casos.push_back({"feita à mão, sem assinatura, dizendo cStat 100",
                     XmlNotaSemAssinatura(nota()),
                     QStringLiteral("não segue o schema oficial de <nfeProc>")});
    {
        QString alterada = XmlNota(nota());
        // The new total is still a well-formed amount, so the schema has nothing to object to and
        // the signature check has to catch the change. Were the text to be replaced not there, the
        // note would stay intact and enter, and the case would fail.
        alterada.replace(QStringLiteral("<vNF>105.00</vNF>"), QStringLiteral("<vNF>98765.43</vNF>"));
        casos.push_back({"alterada depois de assinada", alterada, QStringLiteral("A assinatura da NF-e não confere")});
    }
    {
        const TNotaFornecedor n = nota();
        casos.push_back({"assinada por quem não é o fornecedor",
                         AssinaDeVerdade(XmlNotaSemAssinatura(n), QStringLiteral("NFe"), QStringLiteral("infNFe"), outro),
                         QStringLiteral("não é do emitente")});
    }
    {
        QString outraVersao = XmlNota(nota());
        // The protocol's digVal repeats the digest of the note it answers. Changing it leaves the
        // note and its signature untouched, so the refusal has to come from comparing the protocol
        // with the note.
        outraVersao.replace(QRegularExpression(QStringLiteral("<digVal>[^<]*</digVal>")),
                            QStringLiteral("<digVal>b3V0cmEgdmVyc2FvIGFzc2luYWRh</digVal>"));
        casos.push_back({"protocolo de outra versão assinada", outraVersao,
                         QStringLiteral("a resposta da SEFAZ é de outra versão assinada do documento")});
    }
    // Same steps as the confirmed case, with a different certificate: the signature is genuine,
    // but a company that is not an authorizer made it. A protocol like this refuses the whole
    // note, whereas an unsigned one lets it in unconfirmed.
    casos.push_back({"protocolo assinado por outra empresa, não pela autorizadora",
                     protocoloAssinado(XmlNota(nota()), EmpresaDeTeste(QStringLiteral("11111111000191"))),
                     QStringLiteral("a resposta não foi assinada por uma autorizadora")});

    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.caso);
        TRetornoEntradaXml r;
        const bool entrou = NovoEntradaXmlModel()->importaXml(c.xml, r);
        // The key is read back from the Id of the XML itself. The size check matters for the
        // refusals: with an empty key the count below would be 0 and they would pass without
        // proving anything.
        const QString chave = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(c.xml).captured(1);
        ASSERT_EQ(chave.size(), 44);
        const int linhas = Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML WHERE CHAVE = '%1'").arg(chave));
        if (!c.motivo.isEmpty()) {
            EXPECT_FALSE(entrou);
            EXPECT_TRUE(r.Mensagem.contains(c.motivo)) << r.Mensagem.toStdString();
            EXPECT_EQ(linhas, 0);
            continue;
        }
        ASSERT_TRUE(entrou) << r.Mensagem.toStdString();
        EXPECT_EQ(linhas, 1);
        EXPECT_EQ(r.Confirmada, c.confirmada);
        // Joins the two columns in one text, with a dash for NULL: 100/135260000012345 when both
        // were stored, -/- when neither was. The unsigned protocol also says 100, and that claim
        // must not reach the columns.
        const QString situacao =
            Texto(QStringLiteral("SELECT COALESCE(CAST(CSTAT AS VARCHAR(5)), '-') || '/' || COALESCE(NPROT, '-') "
                                 "FROM ENTRADA_XML WHERE CHAVE = '%1'")
                      .arg(chave));
        if (c.confirmada) {
            EXPECT_EQ(situacao, QStringLiteral("100/135260000012345"));
            EXPECT_FALSE(r.Mensagem.contains(QStringLiteral("AINDA NÃO ESTÁ CONFIRMADA")));
        } else {
            // a confirmar: nada da SEFAZ gravado, e a mensagem diz como confirmar
            EXPECT_EQ(situacao, QStringLiteral("-/-"));
            EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("AINDA NÃO ESTÁ CONFIRMADA"))) << r.Mensagem.toStdString();
            EXPECT_TRUE(r.Mensagem.contains(QStringLiteral("Consultar SEFAZ"))) << r.Mensagem.toStdString();
        }
        // a lista diz a situação na SEFAZ
        QStandardItemModel lista;
        // The period spans the whole of 2026, the year of the notes' issue date, and the key
        // narrows the list to the one entry just made.
        NovoEntradaXmlModel()->get(lista, 0, QDate(2026, 1, 1), QDate(2026, 12, 31), chave);
        ASSERT_EQ(lista.rowCount(), 1);
        // The column is found by its heading, so moving columns around does not break the test. If
        // the heading is missing, the index stays -1 and the assertion stops before item() returns
        // a null pointer that would be dereferenced.
        int coluna = -1;
        for (int i = 0; i < lista.columnCount(); ++i)
            if (lista.headerData(i, Qt::Horizontal).toString() == QLatin1String("SEFAZ")) coluna = i;
        ASSERT_GE(coluna, 0);
        EXPECT_EQ(lista.item(0, coluna)->text(),
                  c.confirmada ? QStringLiteral("Autorizada") : QStringLiteral("A confirmar"));
    }
}

// One note with six items, each taking a different way through the matching. The totals must add
// up: 1 by link, 1 by barcode, 3 pending and 1 ignored make 6.
TEST_F(EntradaImporta, NotaEntraComFornecedorNovoEItensCasados)
{
    // The product whose barcode items 1 and 2 carry. The next one has another valid barcode, so
    // the match has to pick between two products rather than take the only one there is.
    const int porBarras = Produto(QStringLiteral("10"), C("50"), Currency(), GtinValido);
    const int outro = Produto(QStringLiteral("11"), C("50"), Currency(), GtinValido2);
    TNotaFornecedor n;
    TItemNota a;  // código de barras válido de um produto: casa e vira vínculo
    a.cProd = QStringLiteral("a-1");
    a.cEAN = GtinValido;
    a.qCom = QStringLiteral("2.0000");
    a.vUnCom = QStringLiteral("10.00");
    a.vProd = QStringLiteral("20.00");
    // These charges belong to item 1 alone and enter its unit cost together with the IPI and the
    // ICMS-ST set below; the discount is subtracted and the others are added.
    a.extrasProd = QStringLiteral("<vFrete>2.00</vFrete><vSeg>0.30</vSeg><vDesc>4.00</vDesc><vOutro>0.20</vOutro>");
    a.vIPI = QStringLiteral("5.00");
    a.vICMSST = QStringLiteral("1.50");
    // The copy keeps the barcode too, yet it must be counted by link and not by barcode, which
    // shows that the link is looked up first. With the charges cleared its cost is plainly 20 / 2
    // = 10.
    TItemNota b = a;  // mesmo código: já casa pelo vínculo que o primeiro gravou
    b.extrasProd.clear();
    b.vIPI.clear();
    b.vICMSST.clear();
    TItemNota remessa;  // CFOP de remessa: entra ignorado
    remessa.cProd = QStringLiteral("R");
    remessa.CFOP = QStringLiteral("5915");
    TItemNota bonificacao;  // 5910 é compra (bonificação): entra pendente
    bonificacao.cProd = QStringLiteral("BONUS");
    bonificacao.CFOP = QStringLiteral("5910");
    TItemNota digitoErrado;  // código de barras com dígito errado: não é procurado
    digitoErrado.cProd = QStringLiteral("D");
    // For the first twelve digits, 789100031551, the weights 1 and 3 give 22 + 54 = 76, so the
    // check digit would be 4 and not 5. The code is still stored as it came, and the item stays
    // pending.
    digitoErrado.cEAN = QStringLiteral("7891000315515");
    TItemNota zerado;  // quantidade zero: QTD e CUSTO zero
    zerado.cProd = QStringLiteral("Z");
    zerado.qCom = QStringLiteral("0.0000");
    // The order counts: NITEM follows the position in the list, and b must come after a because it
    // relies on the link saved while a was being matched.
    n.itens = {a, b, remessa, bonificacao, digitoErrado, zerado};
    Q_UNUSED(outro);

    const TRetornoEntradaXml r = Importa(n);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_GT(r.ID, 0);
    EXPECT_EQ(r.Chave, ChaveNota(n));
    // The result reports the status written in the XML, 100, although the message ends by saying
    // that SEFAZ has not confirmed it. The two are separate: CStat is what the file claims,
    // Confirmada what the signed answer proves.
    EXPECT_EQ(r.CStat, 100);
    EXPECT_FALSE(r.SemProtocolo);
    EXPECT_EQ(r.CNPJEmitente, CnpjFornecedor);
    EXPECT_EQ(r.RazaoEmitente, QStringLiteral("DISTRIBUIDORA EXEMPLO LTDA"));
    EXPECT_TRUE(r.FornecedorCadastrado);
    EXPECT_GT(r.IDFornecedor, 1);
    EXPECT_EQ(r.Itens, 6);
    EXPECT_EQ(r.PorCodigoBarras, 1);
    EXPECT_EQ(r.PorVinculo, 1);
    EXPECT_EQ(r.Pendentes, 3);
    EXPECT_EQ(r.Ignorados, 1);
    EXPECT_EQ(r.Conferir, 0);
    EXPECT_EQ(r.VNF, C("105"));
    EXPECT_EQ(r.Mensagem,
              QStringLiteral("Nota 321, série 1, de DISTRIBUIDORA EXEMPLO LTDA: 6 item(ns) — 1 por vínculo, 1 por código de "
                             "barras, 3 pendente(s). 1 item(ns) entraram IGNORADOS: CFOP que não é de compra, ou item que "
                             "você já ignorou antes deste fornecedor. Fornecedor cadastrado automaticamente pelos dados do "
                             "XML.") + AConfirmar);

    // Cabeçalho da nota.
    const QString e = QStringLiteral(" FROM ENTRADA_XML WHERE ID = %1").arg(r.ID);
    // All the columns are tested in one WHERE, so a single wrong value brings the count to 0.
    // VPROD is 100 while the items add up to 80 (20 + 20 and four of 10), so the header holds the
    // totals declared in the note, not a sum of the items.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*)") + e +
                    QStringLiteral(" AND ID_FORNECEDOR = %1 AND MODELO = 55 AND SERIE = 1 AND NNF = 321"
                                   " AND CNPJ_EMIT = '%2' AND IE_EMIT = '111111111111' AND NATOP = 'VENDA DE MERCADORIA'"
                                   " AND DATA_EMISSAO = '2026-03-10' AND DATA_ENTRADA IS NULL AND IMPORTADO = FALSE"
                                   " AND VPROD = 100 AND VDESC = 4 AND VFRETE = 2 AND VSEG = 0.3 AND VOUTRO = 0.2"
                                   " AND VIPI = 5 AND VICMSST = 1.5 AND VNF = 105 AND DATA_CADASTRO IS NOT NULL")
                        .arg(r.IDFornecedor)
                        .arg(CnpjFornecedor)),
              1);
    EXPECT_TRUE(NovoEntradaXmlModel()->getXml(r.ID).contains(QStringLiteral("<nfeProc")));

    // Fornecedor cadastrado pelos dados do emitente.
    const QString f = QStringLiteral(" FROM FORNECEDORES WHERE ID = %1").arg(r.IDFornecedor);
    // The supplier's fields come from the issuer's data in the XML. CPF must be NULL, not empty,
    // because the issuer is identified by CNPJ.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*)") + f +
                    QStringLiteral(" AND CNPJ = '%1' AND CPF IS NULL AND INDIEDEST = 1 AND IE = '111111111111'"
                                   " AND RAZAO = 'DISTRIBUIDORA EXEMPLO LTDA' AND TEL1 = '1133334444' AND UF = 'SP'"
                                   " AND OBS = 'Cadastrado pela entrada de XML no estoque.'")
                        .arg(CnpjFornecedor)),
              1);

    // Itens: produto, ignorado, fator, quantidade e custo.
    struct Esperado {
        int nItem;
        // The query turns NULL into 0 with COALESCE, so pending and ignored items can be compared
        // as plain integers.
        int idProduto;  // 0: NULL
        bool ignorado;
        const char* qtd;
        const char* custo;
        const char* cean;
    };
    const Esperado esperados[] = {
        // (20 - 4 + 2 + 0,30 + 0,20 + 5 + 1,50) / 2 = 12,50
        {1, porBarras, false, "2", "12.5", "7891000315507"},
        {2, porBarras, false, "2", "10", "7891000315507"},
        {3, 0, true, "1", "10", ""},
        {4, 0, false, "1", "10", ""},
        {5, 0, false, "1", "10", "7891000315515"},
        {6, 0, false, "0", "0", ""},
    };
    // The items are read back by their number in the note. The factor is 1 in all six, since no
    // link here has a pack size saved.
    for (const Esperado& x : esperados) {
        SCOPED_TRACE(x.nItem);
        const QString w = QStringLiteral(" FROM ENTRADA_XML_ITENS WHERE ID_ENTRADA = %1 AND NITEM = %2").arg(r.ID).arg(x.nItem);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COALESCE(ID_PRODUTO, 0)") + w), x.idProduto);
        EXPECT_EQ(Booleano(QStringLiteral("SELECT IGNORADO") + w), x.ignorado);
        EXPECT_EQ(Valor(QStringLiteral("SELECT QTD") + w), C(x.qtd));
        EXPECT_EQ(Valor(QStringLiteral("SELECT CUSTO") + w), C(x.custo));
        EXPECT_EQ(Valor(QStringLiteral("SELECT FATOR") + w), Currency(1));
        EXPECT_EQ(Texto(QStringLiteral("SELECT CEAN_EXT") + w), QString::fromLatin1(x.cean));
    }
    // The note brought a-1 and the stored code is A-1: supplier codes are kept in upper case. The
    // lookup further down uses the lower-case form and must still find the product.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CPROD_EXT FROM ENTRADA_XML_ITENS WHERE NITEM = 1")), QStringLiteral("A-1"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML_ITENS WHERE NITEM = 1 AND VIPI = 5 AND VICMSST = 1.5"
                                   " AND VFRETE = 2 AND CFOP = '5102' AND NCM = '22030000' AND UCOM_EXT = 'UN'"
                                   " AND QCOM_EXT = 2 AND VUNCOM_EXT = 10")),
              1);
    // O código de barras ficou lembrado como vínculo.
    EXPECT_EQ(NovoProdutoVinculoModel()->idProduto(CnpjFornecedor, QStringLiteral("a-1")), porBarras);

    // Outra nota do mesmo emitente acha o fornecedor; a mesma nota de novo é recusada.
    TNotaFornecedor outra;
    // Another number gives another key, so this note is not a repeat, while the issuer's CNPJ is
    // the same and must lead to the supplier already registered.
    outra.numero = 322;
    outra.semProtocolo = true;
    const TRetornoEntradaXml r2 = Importa(outra);
    ASSERT_TRUE(r2.Sucesso) << r2.Mensagem.toStdString();
    EXPECT_FALSE(r2.FornecedorCadastrado);
    EXPECT_EQ(r2.IDFornecedor, r.IDFornecedor);
    EXPECT_TRUE(r2.SemProtocolo);
    EXPECT_TRUE(r2.Mensagem.endsWith(QStringLiteral(" O XML veio SEM protocolo de autorização.") + AConfirmar));
    // The third import repeats the first note exactly. The message has to name the entry that
    // holds the key, and the counts after it show that the refusal added neither a note nor a
    // supplier.
    const TRetornoEntradaXml r3 = Importa(n);
    EXPECT_FALSE(r3.Sucesso);
    EXPECT_EQ(r3.Mensagem, QStringLiteral("Esta chave já está cadastrada (entrada nº %1). Exclua a entrada existente antes "
                                          "de importar de novo.")
                               .arg(r.ID));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FORNECEDORES WHERE ID > 1")), 1);
}

TEST_F(EntradaImporta, FracionamentoReaplicadoOuParaConferir)
{
    auto vinculos = NovoProdutoVinculoModel();
    const int lata = Produto(QStringLiteral("LATA"), C("50"));
    // Two supplier codes lead to the same product. CX12 remembers 12 units per pack, the unit CX
    // and a pack price of 120; FD6 remembers 6 and FD but no price, so there is nothing to compare
    // a new price with.
    ASSERT_TRUE(vinculos->grava(CnpjFornecedor, QStringLiteral("CX12"), {}, {}, lata));
    ASSERT_TRUE(vinculos->gravaFator(CnpjFornecedor, QStringLiteral("CX12"), C("12"), QStringLiteral("CX"), C("120")));
    ASSERT_TRUE(vinculos->grava(CnpjFornecedor, QStringLiteral("FD6"), {}, {}, lata));
    ASSERT_TRUE(vinculos->gravaFator(CnpjFornecedor, QStringLiteral("FD6"), C("6"), QStringLiteral("FD"), Currency()));
    // Item ignorado antes: entra ignorado, e o fracionamento não conta para conferir.
    ASSERT_TRUE(vinculos->gravaIgnorado(CnpjFornecedor, QStringLiteral("fd6"), {}));

    struct Caso {
        const char* nome;
        const char* cProd;
        const char* uCom;
        const char* vUnCom;
        // What the CONFERIR column must hold for the item; contaConferir is the number reported in
        // the result, which also decides whether the message asks for a check.
        bool conferir;
        const char* fator;
        const char* qtd;    // qCom 2
        const char* custo;
        int contaConferir;
    };
    // First case: 2 packs x 12 = 24 units and 250 / 24 = 10.4167. In the second, 10.40 is close to
    // 120 / 12 = 10, the price of one can, so the factor is held back: 2 units at 10.40. In the
    // third the unit differs from the saved CX, so 250 / 2 = 125. In the last the unit alone is
    // enough: 60 / 12 = 5.
    const Caso casos[] = {
        {"mesma embalagem, preço novo", "CX12", "cx", "125.00", false, "12", "24", "10.4167", 0},
        {"preço de uma lata", "CX12", "CX", "10.40", true, "1", "2", "10.4", 1},
        {"unidade mudou", "CX12", "UN", "125.00", true, "1", "2", "125", 1},
        {"sem preço guardado", "FD6", "FD", "30.00", false, "6", "12", "5", 0},
    };
    int numero = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNotaFornecedor n;
        n.numero = ++numero;
        TItemNota i;
        i.cProd = QString::fromLatin1(c.cProd);
        i.uCom = QString::fromLatin1(c.uCom);
        i.qCom = QStringLiteral("2.0000");
        i.vUnCom = QString::fromLatin1(c.vUnCom);
        // The line total must agree with the price for the quantity of 2 and have at most two
        // decimals, as the layout demands: 250.00, 20.80, 250.00 and 60.00.
        i.vProd = (C(c.vUnCom) * Currency(2)).ParaTextoFixo(2);
        n.itens = {i};
        const TRetornoEntradaXml r = Importa(n);
        ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
        EXPECT_EQ(r.PorVinculo, 1);
        EXPECT_EQ(r.Conferir, c.contaConferir);
        const QString w = QStringLiteral(" FROM ENTRADA_XML_ITENS WHERE ID_ENTRADA = %1").arg(r.ID);
        EXPECT_EQ(Conta(QStringLiteral("SELECT ID_PRODUTO") + w), lata);
        EXPECT_EQ(Booleano(QStringLiteral("SELECT CONFERIR") + w), c.conferir);
        EXPECT_EQ(Valor(QStringLiteral("SELECT FATOR") + w), C(c.fator));
        EXPECT_EQ(Valor(QStringLiteral("SELECT QTD") + w), C(c.qtd));
        EXPECT_EQ(Valor(QStringLiteral("SELECT CUSTO") + w), C(c.custo));
        EXPECT_EQ(r.Mensagem.contains(QStringLiteral("para CONFERIR")), c.contaConferir > 0) << r.Mensagem.toStdString();
    }
}

// The cost has four decimals, and an exact half goes to the even neighbour. The function is tested
// on its own first, then through a whole import.
TEST_F(EntradaImporta, CustoUnitarioArredondaAMetadeParaOPar)
{
    using EntradaXml::CustoUnitario;
    // A zero amount, passed for the six charges the table does not exercise: discount, freight,
    // insurance, other expenses, IPI and ICMS-ST.
    const Currency z;
    struct Caso {
        Currency total;
        Currency qtd;
        Currency custo;
    };
    // The first two cases work as a pair: rounding halves up would give 0.0313 for 0.03125, and
    // cutting the digits off would give 0.0937 for 0.09375. Zero and negative quantities give a
    // cost of zero instead of a division.
    const Caso casos[] = {
        {C("1"), C("32"), C("0.0312")},      // 0,03125: a metade vai para o par (2)
        {C("3"), C("32"), C("0.0938")},      // 0,09375: a metade vai para o par (8)
        {C("0.01"), C("8"), C("0.0012")},    // 0,00125
        {C("10"), C("3"), C("3.3333")},
        {C("10"), Currency(), Currency()},  // sem quantidade: zero
        {C("10"), C("-1"), Currency()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.total.ParaTexto() + QStringLiteral(" / ") + c.qtd.ParaTexto()).toStdString());
        EXPECT_EQ(CustoUnitario(c.total, z, z, z, z, z, z, c.qtd), c.custo);
    }
    // Todas as parcelas entram: 100 - 4 + 2 + 0,30 + 0,20 + 5 + 1,50 = 105 em 8.
    EXPECT_EQ(CustoUnitario(C("100"), C("4"), C("2"), C("0.3"), C("0.2"), C("5"), C("1.5"), C("8")), C("13.125"));

    // Na nota: 1,00 em 32 unidades.
    TNotaFornecedor n;
    // The unit price in the note has five decimals, 0.03125, and the stored cost must be 0.0312,
    // so the same rounding holds through the import and the database column.
    n.itens.first().qCom = QStringLiteral("32.0000");
    n.itens.first().vUnCom = QStringLiteral("0.03125");
    n.itens.first().vProd = QStringLiteral("1.00");
    const TRetornoEntradaXml r = Importa(n);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CUSTO FROM ENTRADA_XML_ITENS WHERE ID_ENTRADA = %1").arg(r.ID)), C("0.0312"));
}

TEST_F(EntradaImporta, LojaSoComCpfEStatus150)
{
    // With the CNPJ emptied, the CPF is what identifies the store. It is configured with dots and
    // a dash while the XML brings bare digits, so the comparison must ignore punctuation.
    Config->SetCNPJ(QString());
    Config->SetCPF(QStringLiteral("529.982.247-25"));
    TNotaFornecedor n;
    n.destDoc = QStringLiteral("<CPF>52998224725</CPF>");
    n.cStat = 150;
    const TRetornoEntradaXml r = Importa(n);
    ASSERT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
    EXPECT_EQ(r.CStat, 150);
    EXPECT_FALSE(r.Mensagem.contains(QStringLiteral("SEM protocolo")));
}

TEST_F(EntradaImporta, FalhaAoGravarItensDesfazANota)
{
    banco.Executa(QStringLiteral("CREATE EXCEPTION E_TESTE 'falha de teste'"));
    // The trigger makes the insert of an item fail once the note's header has been written, so the
    // import breaks halfway. The header has to be undone with it, which the count of 0 in
    // ENTRADA_XML shows.
    banco.Executa(QStringLiteral("CREATE TRIGGER T_TESTE FOR ENTRADA_XML_ITENS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END"));
    const TRetornoEntradaXml r = Importa(TNotaFornecedor());
    EXPECT_FALSE(r.Sucesso);
    EXPECT_TRUE(r.Mensagem.startsWith(QStringLiteral("Falha ao gravar a nota de entrada: "))) << r.Mensagem.toStdString();
    EXPECT_EQ(r.ID, 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 0);
    // O fornecedor, cadastrado antes da nota, fica.
    EXPECT_TRUE(r.FornecedorCadastrado);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FORNECEDORES WHERE ID > 1")), 1);

    // With the trigger gone, the same note and key must enter. A header left over from the failed
    // attempt would have it refused as a repeat, and the supplier that stayed must be reused and
    // not registered again.
    banco.Executa(QStringLiteral("DROP TRIGGER T_TESTE"));
    const TRetornoEntradaXml r2 = Importa(TNotaFornecedor());
    ASSERT_TRUE(r2.Sucesso) << r2.Mensagem.toStdString();
    EXPECT_FALSE(r2.FornecedorCadastrado);
}

} // namespace

namespace {

// Números que não são números, mais itens que uma NF-e leva: recusados com o
// campo, antes da leitura completa, e nada vai ao estoque nem ao custo.
TEST_F(EntradaImporta, NumerosForaDoLeiauteEItensDemaisSaoRecusados)
{
    struct Caso {
        const char* nome;
        std::function<void(TNotaFornecedor&)> muda;
        QString mensagem;   // o começo da recusa
    };
    // Turns a change to an item into a change to the note, applied to its first item. The inner
    // lambda captures muda by copy because it is stored in the table and outlives this call.
    auto item = [](auto muda) {
        return [muda](TNotaFornecedor& n) { muda(n.itens[0]); };
    };
    // NaN, 1e3 and the Arabic-Indic digits are forms that a general number reader may accept, so
    // the layout must be checked on the text itself. The 60-digit value is quoted shortened in the
    // message, and 991 is the first count above the limit of 990.
    const QList<Caso> casos = {
        {"vProd NaN", item([](TItemNota& i) { i.vProd = QStringLiteral("NaN"); }),
         QStringLiteral("O campo \"vProd\" traz \"NaN\", e o leiaute pede um número sem sinal, com até 13 dígitos e até 2 "
                        "casas decimais depois do ponto: o arquivo não foi importado.")},
        {"vProd negativo", item([](TItemNota& i) { i.vProd = QStringLiteral("-10.00"); }),
         QStringLiteral("O campo \"vProd\" traz \"-10.00\"")},
        {"vProd de 60 dígitos", item([](TItemNota& i) { i.vProd = QString(60, QLatin1Char('7')); }),
         QStringLiteral("O campo \"vProd\" traz \"777777777777777777777777777777...\"")},
        {"vUnCom -1", item([](TItemNota& i) { i.vUnCom = QStringLiteral("-1"); }),
         QStringLiteral("O campo \"vUnCom\" traz \"-1\"")},
        {"vUnCom em algarismos arábicos", item([](TItemNota& i) { i.vUnCom = QString::fromUtf16(u"\u0661\u0660"); }),
         QStringLiteral("O campo \"vUnCom\" traz \"") + QString::fromUtf16(u"\u0661\u0660") + QLatin1Char('"')},
        {"qCom com vírgula", item([](TItemNota& i) { i.qCom = QStringLiteral("1,5"); }),
         QStringLiteral("O campo \"qCom\" traz \"1,5\"")},
        {"qCom 1e3", item([](TItemNota& i) { i.qCom = QStringLiteral("1e3"); }),
         QStringLiteral("O campo \"qCom\" traz \"1e3\"")},
        {"CNPJ 1e308", [](TNotaFornecedor& n) { n.destDoc = QStringLiteral("<CNPJ>1e308</CNPJ>"); },
         QStringLiteral("O campo \"CNPJ\" traz \"1e308\", e o leiaute pede os 14 caracteres do CNPJ, sem pontuação")},
        {"991 itens", [](TNotaFornecedor& n) { n.itens = QList<TItemNota>(991, TItemNota()); },
         QStringLiteral("O XML tem mais de 990 itens, o máximo de uma NF-e: não foi importado.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNotaFornecedor n;
        c.muda(n);
        TRetornoEntradaXml r;
        // The change is made before the note is signed and assembled, so these are not notes
        // altered afterwards; the expected message names the field or the item limit, not the
        // signature.
        EXPECT_FALSE(NovoEntradaXmlModel()->importaXml(XmlNota(n), r));
        EXPECT_TRUE(r.Mensagem.startsWith(c.mensagem)) << r.Mensagem.toStdString();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FORNECEDORES WHERE ID > 1")), 0);
}

// Outra estação grava a mesma chave entre a conferência e a gravação desta
// (um gatilho do teste faz isso numa transação autônoma, já confirmada): a
// nota dela fica, e esta diz qual é, em vez do texto do banco.
TEST_F(EntradaImporta, ImportacaoSimultaneaDaMesmaChaveDizAEntradaQueFicou)
{
    // The insert inside the trigger fires the trigger again, and the session variable is what
    // stops it from calling itself without end. It is set before that insert and outlives the
    // transaction, so a second attempt on the same connection does not add another row either.
    banco.Executa(QStringLiteral(
        "CREATE TRIGGER TESTE_OUTRA_ESTACAO FOR ENTRADA_XML BEFORE INSERT POSITION 100 AS\n"
        "BEGIN\n"
        "  IF (RDB$GET_CONTEXT('USER_SESSION', 'OUTRA_ESTACAO') IS NULL) THEN\n"
        "  BEGIN\n"
        "    RDB$SET_CONTEXT('USER_SESSION', 'OUTRA_ESTACAO', '1');\n"
        "    IN AUTONOMOUS TRANSACTION DO\n"
        "      INSERT INTO ENTRADA_XML (CHAVE, MODELO, SERIE, NNF, IMPORTADO) "
        "VALUES (NEW.CHAVE, NEW.MODELO, NEW.SERIE, NEW.NNF, FALSE);\n"
        "  END\n"
        "END"));
    TRetornoEntradaXml r;
    EXPECT_FALSE(NovoEntradaXmlModel()->importaXml(XmlNota(TNotaFornecedor()), r));
    // The row left in the table is the one the trigger committed, and its number is what the
    // message must cite. Reading it from the table avoids assuming any value for the generated ID.
    const int outra = Conta(QStringLiteral("SELECT MIN(ID) FROM ENTRADA_XML"));
    ASSERT_GT(outra, 0);
    EXPECT_EQ(r.Mensagem, QStringLiteral("Esta chave já está cadastrada (entrada nº %1). Exclua a entrada existente "
                                         "antes de importar de novo.")
                              .arg(outra));
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML_ITENS")), 0);
}

// Outra estação está gravando a mesma chave e ainda não confirmou quando esta
// tenta gravar: esta espera por ela e, confirmada a outra, diz qual entrada
// ficou, nunca o texto do banco. A outra estação (uma conexão à parte, com a
// linha gravada e sem confirmar) só confirma depois que esta esbarrou nela
// duas vezes (contadas por um gatilho numa sequência, que não volta com o
// desfazer): quem não espera já respondeu na primeira.
TEST_F(EntradaImporta, ImportacaoSimultaneaComAOutraAindaGravando)
{
    // A Firebird sequence is outside transaction control: its value stays advanced when the insert
    // that moved it is rolled back, and other connections see it at once. A counter kept in a
    // table would lose the failed attempts.
    banco.Executa(QStringLiteral("CREATE SEQUENCE TESTE_GRAVACOES"));
    // The comparison with 0 has no use of its own; it gives GEN_ID a place to be called for its
    // effect of adding 1 at each insert.
    banco.Executa(QStringLiteral("CREATE TRIGGER TESTE_CONTA_GRAVACOES FOR ENTRADA_XML BEFORE INSERT POSITION 100 AS\n"
                                 "BEGIN\n"
                                 "  IF (GEN_ID(TESTE_GRAVACOES, 1) = 0) THEN EXIT;\n"
                                 "END"));
    const TNotaFornecedor nota;
    // A connection of its own, whose transaction stays open with the key already inserted. This
    // insert fires the counting trigger too, so it accounts for the first of the three counts
    // awaited below.
    TQuorDB outra(banco.Parametros());
    outra.Query.SetSQL(QStringLiteral("INSERT INTO ENTRADA_XML (CHAVE, MODELO, SERIE, NNF, IMPORTADO) "
                                      "VALUES (:CHAVE, 55, 1, 321, FALSE) RETURNING ID"));
    outra.Query.ParamByName(QStringLiteral("CHAVE")).SetString(ChaveNota(nota));
    outra.Query.Open();
    // The ID is read before the query is closed. Closing it does not commit: the row stays held by
    // this transaction until the thread commits it.
    const int daOutra = outra.Query.Fields(0).AsInteger();
    outra.Query.Close();

    // Both flags are shared by the two threads, hence atomic: this thread raises terminou, the
    // other raises confirmou.
    std::atomic<bool> terminou{false};
    std::atomic<bool> confirmou{false};
    std::thread outraEstacao([&] {
        // The polling has its own connection, opened inside the thread that uses it. The
        // connection in outra is touched by this thread while the import runs, and by the main one
        // only after the join.
        TQuorDB olha(banco.Parametros());
        QElapsedTimer limite;
        limite.start();
        // O limite só evita um teste parado se a importação nunca voltar.
        while (!terminou && limite.elapsed() < 60000) {
            // An increment of 0 reads the sequence without moving it, so the polling does not
            // disturb the count.
            olha.Query.SetSQL(QStringLiteral("SELECT GEN_ID(TESTE_GRAVACOES, 0) FROM RDB$DATABASE"));
            olha.Query.Open();
            const int64_t gravacoes = olha.Query.Fields(0).AsInt64();
            olha.Query.Close();
            olha.Conexao.Commit();
            // 1: a da outra estação; 3: a segunda tentativa desta.
            if (gravacoes >= 3) {
                // Commits first and raises the flag afterwards, so confirmou being true means the
                // other station's row is already permanent.
                outra.Conexao.Commit();
                confirmou = true;
                return;
            }
            QThread::msleep(1);
        }
    });
    TRetornoEntradaXml r;
    // The outcome is kept in a variable and checked after the join. An assertion that returned
    // from the test before then would destroy a thread still joinable, and that ends the whole
    // program.
    const bool importou = NovoEntradaXmlModel()->importaXml(XmlNota(nota), r);
    // Must come before the join: if the import returned without the second attempt, the thread
    // would otherwise keep polling until its limit of 60 seconds.
    terminou = true;
    outraEstacao.join();
    // When the thread never committed, the pending row is undone here, which is why the count
    // further down expects 0 in that case and 1 otherwise.
    if (!confirmou) DesfazTransacao(outra);

    EXPECT_FALSE(importou);
    EXPECT_TRUE(confirmou) << "a importação não esperou pela outra estação";
    EXPECT_EQ(r.Mensagem, QStringLiteral("Esta chave já está cadastrada (entrada nº %1). Exclua a entrada existente "
                                         "antes de importar de novo.")
                              .arg(daOutra));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), confirmou ? 1 : 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML_ITENS")), 0);
}

// Entradas mutadas, com DTD, entidades, XInclude e schemaLocation que apontam
// para fora: nenhuma derruba a importação nem busca nada fora.
TEST_F(EntradaImporta, EntradasMutadasNaoDerrubamAImportacao)
{
    const QString base = XmlNota(TNotaFornecedor());
    TVigiaBuscasDeFora vigia;
    // The test rests on the watcher: if it were not working, the zero at the end would say nothing
    // about what the importer does.
    ASSERT_TRUE(vigia.Ok());
    const QStringList extras =
        TrechosDeFora(vigia) + QStringList{QStringLiteral("</NFe>"), QStringLiteral("<det nItem=\"2\">")};
    // A fixed seed, so a failing mutation can be produced again by running the test once more.
    std::mt19937 sorteio(20261215);
    // The documents that try to reach outside go in first and unmutated. The list must not be
    // empty, or the check for zero fetches could pass without any such document having been tried.
    QStringList entradas = DocumentosQueBuscamFora(base, vigia);
    ASSERT_FALSE(entradas.isEmpty());
    for (int i = 0; i < 200; ++i) entradas << MutarXml(base, extras, sorteio);
    for (const QString& x : entradas) {
        // Either outcome is accepted for a mutated document, since some mutations may leave a
        // valid note. What is required is that the call returns and that a refusal carries a
        // message.
        TRetornoEntradaXml r;
        // a primeira aceita faz as seguintes de mesma chave serem recusadas pela chave
        if (!NovoEntradaXmlModel()->importaXml(x, r)) {
            EXPECT_FALSE(r.Mensagem.isEmpty());
        }
    }
    EXPECT_LE(Conta(QStringLiteral("SELECT COUNT(*) FROM ENTRADA_XML")), entradas.size());
    // nada de fora foi buscado: DTD, entidade, XInclude, schemaLocation
    EXPECT_EQ(vigia.Buscas(), 0) << vigia.Relato().toStdString();
}

} // namespace

}  // namespace entrada_importa_test
