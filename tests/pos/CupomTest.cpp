// Cupons não fiscais e a impressora térmica: linhas exatas dos cupons, bytes
// ESC/POS, porta de rede 9100 num servidor local do teste, último cupom.
#include "bridge/QuorDoxTermica.h"
#include "platform/ImpressoraTermica.h"
#include "platform/PastaPrograma.h"
#include "pos/controller.cupom.h"
#include "pos/controller.venda.h"
#include "tests/pos/PosTeste.h"
#include "tests/pos/ValorTeste.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace cupom_test {

namespace {

// Saída que só guarda os bytes.
struct TGravacao {
    // Grows with each send and is never cleared here, so a reprint shows up as the same bytes
    // twice in a row.
    QByteArray Bytes;
    // Counts sends apart from bytes, to show that a whole receipt goes out in a single call.
    int Envios = 0;
    // Read at the moment of activation, so a test can switch it on halfway and affect outputs
    // created later.
    bool FalhaAoAtivar = false;
};

// Stands in for the printer. Outputs are created by the factory and handed over to the code that
// prints, so the test cannot hold on to them; it looks at the shared recording instead.
class TSaidaGravada final : public ImpressoraTermica::ISaida {
public:
    explicit TSaidaGravada(std::shared_ptr<TGravacao> g) : m_g(std::move(g)) {}
    void Ativa() override
    {
        // The text of this exception must reach the user, at the end of the message that says the
        // printer could not be activated.
        if (m_g->FalhaAoAtivar) throw std::runtime_error("porta ocupada");
    }
    void Envia(const QByteArray& bytes) override
    {
        m_g->Bytes += bytes;
        ++m_g->Envios;
    }

private:
    // Shared with the fixture, so the bytes remain readable after the output object is destroyed.
    std::shared_ptr<TGravacao> m_g;
};

// Replaces the printer with the recorder and freezes the receipt clock, so that tests can check
// slips both as lines and as the bytes sent. Sales are closed through the real sale controller and
// then given fixed dates.
class Cupom : public TestePos {
protected:
    std::shared_ptr<TGravacao> gravacao = std::make_shared<TGravacao>();
    // Printer names the factory was asked for, in order; they show which configured name was used.
    QStringList nomes;

    void SetUp() override
    {
        TestePos::SetUp();
        // The lambda holds a pointer to this fixture, so it must be removed in TearDown before the
        // object goes away. Each call makes a new output, but they write to the same recording.
        ImpressoraTermica::DefineFabricaSaida([this](const QString& nome) {
            nomes << nome;
            return std::make_unique<TSaidaGravada>(gravacao);
        });
        DefineMomentoCupom(QDateTime(QDate(2026, 5, 4), QTime(10, 30)));
        Config->SetTermicaImpressora(QStringLiteral("EPSON TM T20"));
        // With both messages empty a sale slip begins right at "Impresso em"; tests that need
        // messages set their own.
        Config->SetCupomMsgInicio(QString());
        Config->SetCupomMsgFim(QString());
    }
    void TearDown() override
    {
        // Has to happen before the fixture is destroyed, or the factory would keep a dangling
        // pointer to it.
        ImpressoraTermica::DefineFabricaSaida(nullptr);
        DefineMomentoCupom(QDateTime());
        TestePos::TearDown();
    }
    // Puts one item in the register, closes the sale through the controller and returns its ID.
    // The total is 2 x 12.50 = 25.00, covered either by one instalment or by one payment, never
    // both.
    int VendaSimples(bool comParcelas, int cliente = 1)
    {
        AbreCaixa(3);
        const int produto = Produto(QStringLiteral("789"), C("12.5"));
        // Written straight into the table of items being sold at PDV 3, the terminal whose
        // register was just opened; FecharVenda turns it into the sale's item.
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (3, 1, 1, %1, 'ARROZ 5KG', 12.5, 2, 0, "
                                     "CURRENT_DATE, CURRENT_TIME)")
                          .arg(produto));
        int id = 0;
        QList<TPagamentoFechamento> pg;
        // Exactly one of the two lists gets an entry, and its 25 matches the sale total. The cash
        // payment also carries 2.50 of change.
        QList<TParcelaFechamento> pc;
        if (comParcelas)
            pc << TParcelaFechamento{QStringLiteral("1/1"), Currency(25), QDate(2026, 6, 4)};
        else
            pg << TPagamentoFechamento{1, 0, Currency(25), C("2.5"), QString()};
        // The second argument is the payment condition: 1 is printed as "A VISTA", 2 goes with the
        // instalment.
        EXPECT_TRUE(NovoVendaController()->FecharVenda(cliente, comParcelas ? 2 : 1, pg, pc, id));
        // The controller stamps the current moment, so dates are rewritten afterwards. Sale at
        // 10:15, payment at 10:16 and printing at 10:30 differ on purpose: each line shows which
        // one it uses. There is no WHERE, so existing rows in these tables change as well.
        banco.Executa(QStringLiteral("UPDATE VENDAS SET DATA = '2026-05-04', HORA = '10:15:00'"));
        banco.Executa(QStringLiteral("UPDATE PAGAMENTOS SET DATA = '2026-05-04', HORA = '10:16:00'"));
        banco.Executa(QStringLiteral("UPDATE PARCELAS SET DATA = '2026-05-04'"));
        return id;
    }
};

TEST_F(Cupom, VendaAVistaComUmItemEUmPagamento)
{
    const int id = VendaSimples(false);
    const QStringList l = NovoCupomController()->LinhasVenda(id);
    // The item gives 12,50 x 2 = 25,00, fully paid, so "Restante" is 0,00; the change of 2,50 is
    // shown apart and not added to what was paid.
    const QStringList esperado{
        "Impresso em: 04/05/2026 10:30",
        "</linha_dupla>",
        "Cliente no. 1",
        "Cliente: CONSUMIDOR SEM CADASTRO",
        QStringLiteral("Venda no. %1 - A VISTA").arg(id),
        "Data: 04/05/2026 - Hora: 10:15",
        "Caixa no. 3 - Operador: GERENTE",
        "Vendedor: GERENTE",
        "</linha_simples>",
        "<e><n>ITENS</n></e>",
        "</pular_linhas>",
        "Cod: 789",
        "ARROZ 5KG",
        "12,50 Vun x 2,0000 Qtd - Desc 0,00",
        "Total Item: R$ 25,00",
        "</linha_simples>",
        "Total dos Itens: R$ 25,00",
        "Total Pago:      R$ 25,00",
        "Restante:        R$ 0,00",
        "Troco:           R$ 2,50",
        "</linha_simples>",
        "<e><n>PAGAMENTOS</n></e>",
        "</pular_linhas>",
        "04/05/2026 10:16 - DINHEIRO",
        "Valor: 25,00 + Juros: 0,00",
        "Total: R$ 25,00",
        "Troco: R$ 2,50",
        "</linha_simples>",
    };
    EXPECT_EQ(l, esperado);
    EXPECT_TRUE(NovoCupomController()->LinhasVenda(0).isEmpty());
    // An ID beyond the one just created has no sale, and the answer is an empty list, as for ID 0.
    EXPECT_TRUE(NovoCupomController()->LinhasVenda(id + 100).isEmpty());
}

TEST_F(Cupom, VendaParceladaComEnderecoMensagensEDeclaracao)
{
    // Has just the second phone, to fix how the "Fone" line looks when the first is blank:
    // nothing, then " / ", then the number.
    const int cli = Insere(QStringLiteral("INSERT INTO CLIENTES (RAZAO, FANTASIA, ATIVO, LOGRADOURO, NUMERO, BAIRRO, TEL2) "
                                          "VALUES ('MARIA', 'MARIA', TRUE, 'RUA A', '10', 'CENTRO', '1133334444') "
                                          "RETURNING ID"));
    const int id = VendaSimples(true, cli);
    // Set after the sale is closed, since these options are read when the lines are built. The
    // CRLF makes two lines of the message.
    Config->SetCupomMsgInicio(QStringLiteral("LOJA X\r\nOBRIGADO"));
    Config->SetCupomMsgFim(QStringLiteral("VOLTE SEMPRE"));
    Config->SetCupomImprimeEndereco(true);
    Config->SetCupomDeclaracaoDivida(true);
    const QStringList l = NovoCupomController()->LinhasVenda(id);
    ASSERT_GE(l.size(), 10);
    EXPECT_EQ(l.mid(0, 2), (QStringList{"LOJA X", "OBRIGADO"}));
    // Index 5 is the two message lines plus printing time, separator and customer number. Address
    // and phone come in only because the address option is on.
    EXPECT_EQ(l.mid(5, 4), (QStringList{QStringLiteral("Cliente: MARIA"), QStringLiteral("RUA A, 10 - CENTRO"),
                                        QStringLiteral("Fone: ") + QStringLiteral(" / ") + Tools->FormataFone("1133334444"),
                                        QStringLiteral("</linha_dupla>")}));
    const qsizetype p = l.indexOf(QStringLiteral("<e><n>PARCELAS</n></e>"));
    // indexOf gives -1 when the section is absent; stopping here keeps the slice below from
    // comparing unrelated lines.
    ASSERT_GT(p, 0);
    // Skips the section title and the blank line after it, then compares everything to the end, so
    // an extra line after the closing message would fail too.
    EXPECT_EQ(l.mid(p + 2), (QStringList{"Parcela: 1/1", "Data: 04/05/2026 - Venc: 04/06/2026", "Valor: R$ 25,00",
                                         "Pago: R$ 0,00 - Rest: R$ 25,00", "</linha_simples>", "</pular_linhas>",
                                         "Declaro estar ciente e de acordo com o valor acima, comprometendo-me a efetuar o "
                                         "pagamento nas datas de vencimento acordadas entre as partes.",
                                         "</pular_linhas>", QString(31, QLatin1Char('_')), "Assinatura do Cliente",
                                         "</linha_simples>", "VOLTE SEMPRE"}));
    EXPECT_FALSE(l.contains(QStringLiteral("<e><n>PAGAMENTOS</n></e>")));
}

TEST_F(Cupom, ReciboDeParcelas)
{
    // The middle row is not marked and must be left out: 60 + 27,50 = 87,50. With 100 received and
    // 12,50 of change, the total paid is again 87,50.
    const QList<TParcelaRecibo> grade{{QStringLiteral("X"), QStringLiteral("1/2"), QDate(2026, 4, 1), 15, C("60")},
                                      {QString(), QStringLiteral("2/2"), QDate(2026, 5, 1), 15, C("50")},
                                      {QStringLiteral("X"), QStringLiteral("1/1"), QDate(2026, 4, 20), 17, C("27.5")}};
    EXPECT_EQ(NovoCupomController()->LinhasRecebimento(grade, Currency(100), C("12.5")),
              (QStringList{"<e></ce><n>", "RECIBO DE RECEBIMENTO", "</n></e></ae>", "Impresso em: 04/05/2026 10:30",
                           "</linha_dupla>", "<n>Parcelas</n>", "1/2 (Venc: 01/04/2026)", "  Venda no. 15 - R$ 60,00",
                           "1/1 (Venc: 20/04/2026)", "  Venda no. 17 - R$ 27,50", "</linha_simples>",
                           "Total das Parcelas: R$ 87,50", "Valor Recebido:     R$ 100,00",
                           "Troco:              R$ 12,50", "<n>Total Pago:         R$ 87,50</n>", "</linha_simples>"}));
}

TEST_F(Cupom, ImpressaoComCabecalhoRodapeSeparadoresEUltimoCupom)
{
    Config->SetTermicaColunas(48);
    // No blank lines at the start, so index 1 is already the first line of the receipt, right
    // after "</zera>".
    Config->SetTermicaLinhasInicio(0);
    Config->SetTermicaLinhasFim(5);
    Config->SetTermicaCortaPapel(true);
    // The middle line has a leading space. A separator mark counts only when it is the whole line,
    // so this one must pass through as ordinary text.
    const QStringList linhas{"</linha_simples>", " </linha_dupla>", "</linha_dupla>"};
    const QStringList montada = DoxTermica::MontaImpressao(linhas);
    EXPECT_EQ(montada.first(), QStringLiteral("</zera>"));
    // With 48 columns the rule has 39 characters, nine fewer than the width.
    EXPECT_EQ(montada[1], QString(39, QLatin1Char('-')));
    EXPECT_EQ(montada[2], QStringLiteral(" </linha_dupla>"));
    EXPECT_EQ(montada[3], QString(39, QLatin1Char('=')));
    // The tail is built from the settings: five line feeds, then the cut, which must come last so
    // the paper has moved past the text.
    EXPECT_EQ(montada.mid(4), (QStringList(5, QStringLiteral("</pular_linhas>")) << QStringLiteral("</corte_total>")));
    // Narrower than the nine columns taken off, yet the rule keeps a minimum of one character.
    Config->SetTermicaColunas(5);
    EXPECT_EQ(DoxTermica::MontaImpressao({"</linha_simples>"})[1], QStringLiteral("-"));
    Config->SetTermicaColunas(48);

    DoxTermica::ImprimeTermica({QStringLiteral("Pão de queijo"), QStringLiteral("</linha_simples>")});
    EXPECT_EQ(nomes, QStringList{QStringLiteral("EPSON TM T20")});
    EXPECT_EQ(gravacao->Envios, 1);
    // The recording holds code page 850 bytes, so the accented text has to be converted before
    // searching for it.
    EXPECT_TRUE(gravacao->Bytes.contains(ImpressoraTermica::ParaCP850(QStringLiteral("Pão de queijo"))));
    QFile f(CaminhoPrograma(QStringLiteral(".\\UltimoCupom.vd")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file keeps the lines as they were passed in, in UTF-8 and with the separator still a
    // mark. Reset, feeds and cut are not in it; they are added again when reprinting.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Pão de queijo\n</linha_simples>\n"));
    // Closed because the same QFile is opened again further down.
    f.close();

    // Copied before reprinting, because the recording goes on growing; the result must be these
    // bytes twice.
    const QByteArray primeira = gravacao->Bytes;
    DoxTermica::ReimprimeUltimoCupom();
    EXPECT_EQ(gravacao->Bytes, primeira + primeira);

    // Sem impressora: aviso e nada mais; falha ao ativar: erro, arquivo intacto.
    Config->SetTermicaImpressora(QString());
    DoxTermica::ImprimeTermica({QStringLiteral("outro")});
    DoxTermica::AbreGaveta();
    Config->SetTermicaImpressora(QStringLiteral("EPSON TM T20"));
    // Takes effect on the next activation, since the output reads the flag from the shared
    // recording.
    gravacao->FalhaAoAtivar = true;
    DoxTermica::ImprimeTermica({QStringLiteral("outro")});
    // The first two texts differ because printing and opening the drawer warn separately. The
    // third ends with the text of the exception, which is turned into a message and does not
    // escape to the caller.
    EXPECT_EQ(dialogos.Mensagens(),
              (QStringList{QStringLiteral("Nenhuma impressora térmica configurada em Configurações."),
                           QStringLiteral("Nenhuma impressora térmica configurada."),
                           QStringLiteral("Não foi possível ativar a impressora \"EPSON TM T20\".\r\nporta ocupada")}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Neither failed attempt replaced the saved receipt, so "outro" does not appear and the last
    // printed one can still be reprinted.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Pão de queijo\n</linha_simples>\n"));
}

TEST(ImpressoraTermicaBytes, MarcasViramEscPos)
{
    // Lengths are given explicitly because some commands contain a zero byte, which would end a
    // plain literal. The split in "\x1B" "a" is needed too: joined, the letter would be read as
    // part of the hexadecimal escape. Bold adds 0x08 to the expanded 0x20, giving 0x28, and
    // closing it returns to 0x20.
    const QByteArray esperado = QByteArray("\x1B@\x1Bt\x02", 5) +          // </zera>: inicia, página 850
                                QByteArray("\x1B" "a\x01", 3) +            // </ce>
                                QByteArray("\x1B!\x20", 3) + "AB" +        // <e>
                                QByteArray("\x1B!\x28", 3) + "C" +         // <n> (expandido + negrito)
                                QByteArray("\x1B!\x20\x1B!\x00", 6) +      // </n></e>
                                QByteArray("\x1B" "a\x00", 3) + "\n" +     // </ae> e fim da linha
                                QByteArray("\x87\xC6o\n", 4) +             // "ção" em 850
                                QByteArray("\n") +                         // </pular_linhas>
                                QByteArray("\n") +                         // linha vazia
                                QByteArray("\x1DV\x00", 3);                // </corte_total>
    // Marks inside a line are translated in place and the line gets one line feed at the end.
    // Reset and cut on their own add none, and "</pular_linhas>" yields a single one.
    EXPECT_EQ(ImpressoraTermica::Traduz({QStringLiteral("</zera>"), QStringLiteral("</ce><e>AB<n>C</n></e></ae>"),
                                         QStringLiteral("ção"), QStringLiteral("</pular_linhas>"), QString(),
                                         QStringLiteral("</corte_total>")}),
              esperado);
    // The euro sign has no place in this code page and is written out as "EUR", so the result can
    // be longer than the input.
    EXPECT_EQ(ImpressoraTermica::ParaCP850(QStringLiteral("ÁÉÍÓÚÃÕÇ º €")), QByteArray("\xB5\x90\xD6\xE0\xE9\xC7\xE5\x80 \xA7 EUR"));
    // An unknown mark is not dropped: it is printed as typed.
    EXPECT_EQ(ImpressoraTermica::Traduz({QStringLiteral("<x>")}), QByteArray("<x>\n"));
}

TEST(ImpressoraTermicaRede, BytesChegamNaPorta9100Local)
{
    QTcpServer servidor;
    // Port 0 lets the system pick a free port, so the test does not depend on 9100 being available
    // on the machine.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    auto saida = ImpressoraTermica::SaidaPara(QStringLiteral("tcp://127.0.0.1:%1").arg(servidor.serverPort()));
    const QByteArray bytes = ImpressoraTermica::Traduz({QStringLiteral("</zera>"), QStringLiteral("Teste 9100")}) +
                             ImpressoraTermica::ComandoGaveta();
    // Connects before the server has accepted anything. The system completes the connection in the
    // listening queue, so both ends can live in this one thread.
    saida->Ativa();
    saida->Envia(bytes);
    // Must succeed before the next line, as nextPendingConnection returns null when no client is
    // waiting.
    ASSERT_TRUE(servidor.waitForNewConnection(3000));
    QTcpSocket* s = servidor.nextPendingConnection();
    // TCP may deliver the data in several pieces, so reading goes on until the expected size is
    // reached or three seconds pass with nothing new.
    QByteArray recebido;
    while (recebido.size() < bytes.size() && s->waitForReadyRead(3000)) recebido += s->readAll();
    // Picks up anything beyond the expected size, so surplus bytes would make the comparison fail.
    recebido += s->readAll();
    EXPECT_EQ(recebido, bytes);

    // Read before closing, because a server that is not listening reports port 0.
    const quint16 porta = servidor.serverPort();
    servidor.close();
    auto fechada = ImpressoraTermica::SaidaPara(QStringLiteral("tcp://127.0.0.1:%1").arg(porta));
    // Creating the output does not connect yet; the refusal comes out of Ativa, as the same
    // exception type that the recorder throws.
    EXPECT_THROW(fechada->Ativa(), std::runtime_error);
}

} // namespace

}  // namespace cupom_test
