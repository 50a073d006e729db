// Modelo de notas num banco embarcado de verdade: numeração pelos contadores,
// gravação e alteração com as conferências de série e número, travas de
// edição, lista, consultas pequenas, carga e preparo de uma nota nova.
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/dbo.cliente.h"
#include "tests/issuing_nfe/NFTeste.h"
#include "tests/support/DataHoraGravada.h"

#include <QRegularExpression>
#include <QStandardItemModel>

namespace nf_model_test {

namespace {

// Runs the NF model end to end: a test seeds counters and rows, builds or loads a note in memory,
// saves it through the model, then reads the database back. The usual path is novaNF or find to
// fill a record, changes through its setters, then DefinirAcao (1 inserts, 2 alters) and DefinirNF
// before salvar. Three states must agree afterwards: the NF table, the stored counters
// NF_NUMERO_55 and NF_NUMERO_65, and the copy of those counters held by Config. Refusals by rule
// come back as false plus a notice collected in dialogos, so tests clear that list before
// comparing it whole, while counter and database failures on insert arrive as an EQuor exception.
class NFModel : public TesteNF {
protected:
    // Nota nova pelo modelo; devolve o ID (0 quando recusada).
    int NovaPeloModelo(int modelo, const QString& serie = QStringLiteral("1"), std::shared_ptr<INF>* saida = nullptr)
    {
        std::shared_ptr<INF> nf;
        // novaNF only fills the record in memory; the number it shows is provisional until salvar
        // reserves one from the stored counter.
        NovoNFModel()->novaNF(modelo, nf);
        nf->SetSERIE(serie);
        int id = 0;
        // A different model instance does the saving, so everything the save needs has to travel
        // in the record itself. The boolean result is dropped because an ID of 0 already tells the
        // caller about a refusal.
        NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar(id);
        // The caller receives the very record that was saved, so it can read the number salvar put
        // into it and compare it with the row.
        if (saida) *saida = nf;
        return id;
    }
    bool Altera(const std::shared_ptr<INF>& nf)
    {
        // Action 2 finds the row by the ID inside the record, so nf must come from find or have
        // had its ID set by hand.
        return NovoNFModel()->DefinirAcao(2).DefinirNF(nf).salvar();
    }
    // Reads the number from the table and not from the record, because after a refused alteration
    // the two differ.
    int NumeroDe(int id) { return int(banco.Inteiro(QStringLiteral("SELECT NNF FROM NF WHERE ID = %1").arg(id))); }
    QString SerieDe(int id)
    {
        TQuorDB db;
        // COALESCE turns a NULL series into a visible marker, so a test can tell NULL from an
        // empty text, which AsString alone might not show.
        db.Query.SetSQL(QStringLiteral("SELECT COALESCE(SERIE, '<NULL>') FROM NF WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.Fields(0).AsString();
    }
};

TEST_F(NFModel, PrimeiraNotaSemContadorComecaPelaMemoria)
{
    // The whole case depends on there being no stored counter; with one present, the note would
    // take that value and not 1.
    ASSERT_TRUE(ValorConfig(QStringLiteral("NF_NUMERO_55")).isEmpty());
    std::shared_ptr<INF> nf;
    const int id = NovaPeloModelo(55, QStringLiteral("1"), &nf);
    ASSERT_GT(id, 0);
    EXPECT_EQ(nf->GetNNF(), 1);
    EXPECT_EQ(NumeroDe(id), 1);
    // The counter holds the next number to hand out, not the last one used: the note took 1, so 2
    // is stored, and Config must follow to the same value.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("2"));
    EXPECT_EQ(Config->GetNFNumero55(), 2);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(NFModel, NotasSeguidasTemNumerosSeguidosPorModelo)
{
    // Each model has its own counter. Two notes of model 65 take 41 and 42 and leave 43 stored,
    // while the 7 of model 55 must not move.
    GravaConfig(QStringLiteral("NF_NUMERO_65"), QStringLiteral("41"));
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("7"));
    const int a = NovaPeloModelo(65);
    const int b = NovaPeloModelo(65);
    EXPECT_EQ(NumeroDe(a), 41);
    EXPECT_EQ(NumeroDe(b), 42);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("43"));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("7"));
    EXPECT_EQ(Config->GetNFNumero65(), 43);

    // Os campos da nota nova: rascunho, usuário, ambiente e regime.
    TQuorDB db;
    // Reads the row itself because these columns are filled by novaNF and salvar, not by the test;
    // ID_VENDA must be NULL for a note that came from no sale.
    db.Query.SetSQL(QStringLiteral("SELECT SITUACAO, ID_USUARIO, TPAMB, ID_VENDA, DATA_CADASTRO, NATOP FROM NF WHERE ID = :ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(a);
    db.Query.Open();
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("SITUACAO")).AsInteger(), 0);
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("ID_USUARIO")).AsInteger(), 1);
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("TPAMB")).AsInteger(), 2);
    EXPECT_TRUE(db.Query.FieldByName(QStringLiteral("ID_VENDA")).IsNull());
    // O dia do estado da empresa (sem UF configurada, o de Brasília).
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("DATA_CADASTRO")).AsDate(),
              QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("America/Sao_Paulo")).date());
    EXPECT_EQ(db.Query.FieldByName(QStringLiteral("NATOP")).AsString(), QStringLiteral("VENDA"));
}

// Cadastro, alteração e clone gravam a data e a hora do relógio do estado da
// empresa (AC, -05:00), e a saída de uma nota nova também: nem o relógio do
// servidor do banco nem o da máquina, em qualquer fuso.
TEST_F(NFModel, DatasDoCadastroNoRelogioDoEstadoEmQualquerFuso)
{
    Config->SetUF(QStringLiteral("AC"));
    const char* const estado = "America/Rio_Branco";
    const QString nf = QStringLiteral("NF");
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        // The machine's zone is changed before the note is created and stays so for the whole
        // pass, so creation, alteration and clone all run under it and must still record the time
        // of the company's state.
        TFusoDaMaquina fuso(zona);
        std::shared_ptr<INF> nota;
        const int id = NovaPeloModelo(55, QStringLiteral("1"), &nota);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(GravadaAgoraNoFuso(nf, id, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"), estado));
        EXPECT_TRUE(GravadaAgoraNoFuso(nf, id, QStringLiteral("DATA_SAI_ENT"), QStringLiteral("HORA_SAI_ENT"), estado));
        // An alteration with ID 0 is refused, so the ID returned by the insert is put on the
        // record first.
        nota->SetID(id);
        ASSERT_TRUE(Altera(nota));
        EXPECT_TRUE(GravadaAgoraNoFuso(nf, id, QStringLiteral("DATA_ALTERACAO"), QStringLiteral("HORA_ALTERACAO"), estado));
        int copia = 0;
        ASSERT_TRUE(NovoNFModel()->clona(id, copia));
        // The copy gets its own registration and exit times, taken at the moment of cloning,
        // rather than inheriting those of the source note.
        EXPECT_TRUE(GravadaAgoraNoFuso(nf, copia, QStringLiteral("DATA_CADASTRO"), QStringLiteral("HORA_CADASTRO"), estado));
        EXPECT_TRUE(GravadaAgoraNoFuso(nf, copia, QStringLiteral("DATA_SAI_ENT"), QStringLiteral("HORA_SAI_ENT"), estado));
    }
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << dialogos.Avisos().join(QLatin1Char('|')).toStdString();
}

// O número que a inclusão que falhou tomou fica com esta estação: a próxima
// nota dela o usa, e a série fica sem número perdido.
TEST_F(NFModel, InclusaoQueFalhaNaoPerdeONumero)
{
    GravaConfig(QStringLiteral("NF_NUMERO_65"), QStringLiteral("5"));
    // Um valor maior que a coluna faz o INSERT falhar depois da reserva.
    std::shared_ptr<INF> nf;
    NovoNFModel()->novaNF(65, nf);
    // The constraint makes the database itself refuse the row, after the model's own checks have
    // passed and the number has been reserved. Text is upper-cased on the way to the table, so the
    // "falha" set below arrives as 'FALHA' and trips it.
    banco.Executa(QStringLiteral("ALTER TABLE NF ADD CONSTRAINT CHK_TESTE_NATOP CHECK (NATOP <> 'FALHA')"));
    nf->SetNATOP(QStringLiteral("falha"));
    QString erro;
    try {
        NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar();
    } catch (const EQuor& e) {
        erro = e.Mensagem();
    }
    // The message is three parts joined by carriage returns: where it happened, what was being
    // done, and the underlying cause. The size is asserted fatally because the lines below index
    // into the list.
    const QStringList linhas = erro.split(QChar(13));
    ASSERT_EQ(linhas.size(), 3) << erro.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("TNFModel - salvar: Linha: ")));
    EXPECT_EQ(linhas[1], QStringLiteral("Erro ao salvar a NF!"));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Erro: ")));
    // The reservation outlives the failed insert: the counter went from 5 to 6 although the table
    // has no row.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("6"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);

    // The retry must use the 5 already held by this station. If it went back to the counter it
    // would take 6, leave 7 stored, and open a gap in the series.
    nf->SetNATOP(QStringLiteral("VENDA"));
    int id = 0;
    ASSERT_TRUE(NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar(id));
    EXPECT_EQ(nf->GetNNF(), 5);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("6"));
}

// Um contador que não dá um número positivo (zero, negativo) recusa a nota
// com a mensagem do contador; nada é gravado, nem uma nota de número 0, e o
// contador fica como estava.
TEST_F(NFModel, ContadorSemNumeroPositivoRecusaENaoGravaNumeroZero)
{
    for (const char* valor : {"0", "-1"}) {
        SCOPED_TRACE(valor);
        GravaConfig(QStringLiteral("NF_NUMERO_65"), QString::fromLatin1(valor));
        // The second attempt proves that the first refusal left no reserved number behind which
        // would let the next save through.
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            std::shared_ptr<INF> nf;
            NovoNFModel()->novaNF(65, nf);
            nf->SetSERIE(QStringLiteral("1"));
            QString erro;
            try {
                NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar();
            } catch (const EQuor& e) {
                erro = e.Mensagem();
            }
            // Uses contains and not equality, so the test does not depend on the text that
            // surrounds the counter's own message.
            EXPECT_TRUE(erro.contains(QStringLiteral("O contador da numeração (NF_NUMERO_65) não foi encontrado no "
                                                     "banco ou não tem um número válido")))
                << erro.toStdString();
        }
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NNF <= 0")), 0);
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
        // The bad value must stay exactly as it was: a refused reservation neither advances the
        // counter nor repairs it.
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QString::fromLatin1(valor));
    }
}

TEST_F(NFModel, NumeroReservadoQueJaExisteEPulado)
{
    // Uma nota importada (série "01") tomou o número do contador.
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("10"));
    // The rows go straight into the table, which lets a series be stored as "01". The search for a
    // free number starts at 10, taken because "01" equals "1", moves to 11, taken as well, and
    // stops at 12, used in series 2 alone. The counter then becomes 13.
    InsereNF(55, QStringLiteral("01"), 10);
    InsereNF(55, QStringLiteral("1"), 11);
    InsereNF(55, QStringLiteral("2"), 12); // outra série não atrapalha
    const int id = NovaPeloModelo(55, QStringLiteral("1"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(NumeroDe(id), 12);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("13"));
}

TEST_F(NFModel, InclusaoGravaASerieNormalizada)
{
    const int id = NovaPeloModelo(65, QStringLiteral("01"));
    // Leading zeros are dropped before writing, so the same series is not stored in two spellings.
    EXPECT_EQ(SerieDe(id), QStringLiteral("1"));
    // A blank series is accepted and becomes NULL, not a text holding a space.
    const int semSerie = NovaPeloModelo(65, QStringLiteral(" "));
    ASSERT_GT(semSerie, 0);
    EXPECT_EQ(SerieDe(semSerie), QStringLiteral("<NULL>"));
}

TEST_F(NFModel, ConferenciasAntesDoBanco)
{
    // One row per check made by salvar. The id and nnf columns matter to alterations; inserts take
    // their number from the counter.
    struct TCaso {
        const char* nome;
        int acao;
        int modelo;
        int id;
        QString serie;
        int nnf;
        QString mensagem; // vazio: aceito
    };
    const QString msgSerie = QStringLiteral("Série inválida (use de 0 a 999)!");
    const QString msgNumero = QStringLiteral("Número da NF inválido (use de 1 a 999999999)!");
    // The cases with a bad number must be alterations of a row that exists: an insert ignores the
    // number in the record, as the last case shows by being accepted with -3.
    const int existente = InsereNF(65, QStringLiteral("1"), 500);
    const std::vector<TCaso> casos = {
        {"modelo", 1, 57, 0, QStringLiteral("1"), 0, QStringLiteral("Modelo da NF inválido (use 65 ou 55)!")},
        {"ação", 3, 65, 0, QStringLiteral("1"), 0, QStringLiteral("Ação inválida para salvar a NF!")},
        {"sem ID", 2, 65, 0, QStringLiteral("1"), 0, QStringLiteral("NF sem ID para editar!")},
        {"série -1", 1, 65, 0, QStringLiteral("-1"), 0, msgSerie},
        {"série letra", 1, 65, 0, QStringLiteral("A"), 0, msgSerie},
        {"série 0", 1, 65, 0, QStringLiteral("0"), 0, QString()},
        {"série 999", 1, 65, 0, QStringLiteral("999"), 0, QString()},
        {"série vazia", 1, 65, 0, QString(), 0, QString()},
        {"número grande", 2, 65, existente, QStringLiteral("1"), 1000000000, msgNumero},
        {"número negativo", 2, 65, existente, QStringLiteral("1"), -3, msgNumero},
        {"número na inclusão é ignorado", 1, 65, 0, QStringLiteral("1"), -3, QString()},
    };
    for (const auto& c : casos) {
        // Clearing per case is what allows the comparison with a list of exactly one notice below.
        dialogos.Limpa();
        auto nf = NovoNF();
        nf->SetMODELO(int16_t(c.modelo));
        nf->SetID(c.id);
        nf->SetSERIE(c.serie);
        nf->SetNNF(c.nnf);
        // Starts at -1 so that the 0 expected after a refusal proves salvar wrote the output, and
        // did not merely leave it alone.
        int id = -1;
        const bool ok = NovoNFModel()->DefinirAcao(c.acao).DefinirNF(nf).salvar(id);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(ok) << c.nome;
            EXPECT_GT(id, 0) << c.nome;
            EXPECT_TRUE(dialogos.Avisos().isEmpty()) << c.nome;
        } else {
            EXPECT_FALSE(ok) << c.nome;
            EXPECT_EQ(id, 0) << c.nome;
            EXPECT_EQ(dialogos.Avisos(), QStringList{c.mensagem}) << c.nome;
            ASSERT_FALSE(dialogos.Dialogos().isEmpty());
            EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TNFModel - salvar: Linha: "))) << c.nome;
        }
    }
    int id = -1;
    // DefinirNF is left out on purpose: the missing record is reported as a notice and a false
    // result, not as an exception.
    EXPECT_FALSE(NovoNFModel()->DefinirAcao(1).salvar(id));
    EXPECT_EQ(dialogos.Avisos().last(), QStringLiteral("A NF não foi informada para salvar!"));
}

TEST_F(NFModel, SerieDeQuatroDigitosNaoPassaPeloRegistro)
{
    // O registro corta a série em 3 caracteres: "1000" chega ao modelo como "100".
    auto nf = NovoNF();
    nf->SetSERIE(QStringLiteral("1000"));
    // The cut happens before salvar sees the value, so its range check from 0 to 999 cannot notice
    // it: 100 is a valid series.
    EXPECT_EQ(nf->GetSERIE(), QStringLiteral("100"));
}

TEST_F(NFModel, AlteracaoConfereDuplicataENormalizaASerie)
{
    // Notes a and b share model and series under two spellings, with numbers 10 and 20; the third
    // has number 30 but belongs to the other model.
    const int a = InsereNF(55, QStringLiteral("1"), 10);
    const int b = InsereNF(55, QStringLiteral("01"), 20);
    InsereNF(65, QStringLiteral("1"), 30);

    std::shared_ptr<INF> nf;
    NovoNFModel()->find(b, nf);
    // The normalised key (55, 1, 20) is the note's own, so this also shows that the duplicate
    // check leaves out the row being altered.
    EXPECT_TRUE(Altera(nf)); // "01" -> "1", mesmo número: sem colisão
    EXPECT_EQ(SerieDe(b), QStringLiteral("1"));

    nf->SetNNF(10); // o número da nota a
    EXPECT_FALSE(Altera(nf));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Já existe NF modelo 55, série 1, número 10 — escolha outra série ou outro número.")});
    // The record in memory now says 10, but the refused alteration must leave the row at 20.
    EXPECT_EQ(NumeroDe(b), 20);

    // "01" e "1" são a mesma série na conferência.
    banco.Executa(QStringLiteral("UPDATE NF SET SERIE = '01' WHERE ID = %1").arg(a));
    dialogos.Limpa();
    nf->SetSERIE(QStringLiteral("1"));
    EXPECT_FALSE(Altera(nf));
    EXPECT_EQ(dialogos.Avisos().size(), 1);

    // O mesmo número no outro modelo é permitido; número 0 mantém o gravado.
    dialogos.Limpa();
    // Number 30 is used by a note of model 65, and b is of model 55, so the keys differ. Saving
    // afterwards with 0 must keep this 30 and not write a zero.
    nf->SetNNF(30);
    EXPECT_TRUE(Altera(nf));
    nf->SetNNF(0);
    EXPECT_TRUE(Altera(nf));
    EXPECT_EQ(NumeroDe(b), 30);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(NFModel, RenumerarSoEmpurraOContadorParaCima)
{
    // The counter follows a manual renumbering when the note's series is the configured one, so
    // the series has to be set for the push to be seen.
    GravaConfig(QStringLiteral("NF_SERIE_55"), QStringLiteral("1"));
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("120"));
    const int id = InsereNF(55, QStringLiteral("1"), 100);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);

    // The counter rises to the number after the one chosen: 150 gives 151, which beats the stored
    // 120.
    nf->SetNNF(150);
    ASSERT_TRUE(Altera(nf));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("151"));
    EXPECT_EQ(Config->GetNFNumero55(), 151);

    // 90 would ask for 91, below the stored 151. Lowering the counter would hand out numbers that
    // may already be in use.
    nf->SetNNF(90);
    ASSERT_TRUE(Altera(nf));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("151"));

    // Outra série não mexe no contador.
    nf->SetSERIE(QStringLiteral("2"));
    // 300 would ask for 301, but the note has just moved to series 2, and the counter belongs to
    // series 1.
    nf->SetNNF(300);
    ASSERT_TRUE(Altera(nf));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("151"));

    // Outra estação avançou o contador além: a volta não o abaixa.
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("400"));
    nf->SetSERIE(QStringLiteral("1"));
    // 160 would ask for 161, which is above the earlier 151 but below the 400 now stored, so the
    // comparison has to be made with the database value.
    nf->SetNNF(160);
    ASSERT_TRUE(Altera(nf));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("400"));
}

TEST_F(NFModel, ContadorNaMemoriaNaoAbaixaOQueOutraEstacaoReservou)
{
    GravaConfig(QStringLiteral("NF_NUMERO_65"), QStringLiteral("10"));
    const int id = InsereNF(65, QStringLiteral("1"), 1);
    GravaConfig(QStringLiteral("NF_SERIE_65"), QStringLiteral("1"));
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    // Renumbering to 20 lifts the stored counter from 10 to 21, the value the next insert has to
    // start from.
    nf->SetNNF(20);
    ASSERT_TRUE(Altera(nf));
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("21"));
    // A inclusão seguinte lê o banco, não a memória.
    Config->LembraNFNumero(65, 2);
    const int nova = NovaPeloModelo(65, QStringLiteral("1"));
    EXPECT_EQ(NumeroDe(nova), 21);
    EXPECT_EQ(Config->GetNFNumero65(), 22);
}

TEST_F(NFModel, AlteracaoDeNotaQueNaoEMaisRascunhoNaoGravaNemMexeNoContador)
{
    GravaConfig(QStringLiteral("NF_SERIE_55"), QStringLiteral("1"));
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("50"));
    const struct {
        int situacao;
        QString texto;
    } casos[] = {
        {2, QStringLiteral("Esta NF está autorizada e não pode mais ser alterada!")},
        {1, QStringLiteral("Esta NF está sendo transmitida e não pode mais ser alterada!")},
        {6, QStringLiteral("Esta NF está inutilizada e não pode mais ser alterada!")},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        // Adding the situation to 40 gives each note its own number (42, 41 and 46), so the
        // duplicate check cannot be the reason for a refusal.
        const int id = InsereNF(55, QStringLiteral("1"), 40 + c.situacao, c.situacao);
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        // In the configured series, 90 would push the counter from 50 to 91 if the alteration went
        // through, so the unchanged 50 shows that the situation is checked before the counter is
        // touched.
        nf->SetNNF(90);
        nf->SetNATOP(QStringLiteral("OUTRA"));
        int saida = -1;
        EXPECT_FALSE(NovoNFModel()->DefinirAcao(2).DefinirNF(nf).salvar(saida));
        EXPECT_EQ(saida, 0);
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.texto});
        EXPECT_EQ(NumeroDe(id), 40 + c.situacao);
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("50"));
    }
    // Rejeitada continua editável.
    dialogos.Limpa();
    const int rejeitada = InsereNF(55, QStringLiteral("1"), 45, 3);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(rejeitada, nf);
    // The accented lower-case text also checks that upper-casing handles letters beyond ASCII.
    nf->SetNATOP(QStringLiteral("devolução"));
    EXPECT_TRUE(Altera(nf));
    std::shared_ptr<INF> lida;
    NovoNFModel()->find(rejeitada, lida);
    EXPECT_EQ(lida->GetNATOP(), QStringLiteral("DEVOLUÇÃO"));

    // Nota apagada no meio do caminho.
    banco.Executa(QStringLiteral("DELETE FROM NF WHERE ID = %1").arg(rejeitada));
    dialogos.Limpa();
    EXPECT_FALSE(Altera(nf));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A NF deste registro não existe mais!")});
}

TEST_F(NFModel, GravaECarregaTodosOsCampos)
{
    // Text goes in as lower case in several fields and is expected back in upper case, so the test
    // covers both the normalising and the pairing of each column with its field.
    std::shared_ptr<INF> nf;
    NovoNFModel()->novaNF(55, nf);
    nf->SetSERIE(QStringLiteral("3"));
    nf->SetID_CLIENTE(1);
    nf->SetDEST_CNPJCPF(QStringLiteral("12345678000195"));
    nf->SetDEST_XNOME(QStringLiteral("cliente"));
    nf->SetDEST_CEP(1310100);
    nf->SetENTREGA_XLGR(QStringLiteral("rua a"));
    nf->SetENTREGA_CMUN(3550308);
    nf->SetRETIRADA_UF(QStringLiteral("rj"));
    nf->SetMODFRETE(1);
    nf->SetTRANSP_XNOME(QStringLiteral("transportes"));
    nf->SetVEIC_PLACA(QStringLiteral("abc1d23"));
    nf->SetFAT_NFAT(QStringLiteral("fat-1"));
    // The raw value counts ten-thousandths: 1234567 is 123.4567. All four decimals are filled so
    // that rounding anywhere on the way to the column and back would show.
    nf->SetFAT_VORIG(Currency::DeBruto(1234567));
    nf->SetFAT_VLIQ(Currency::DeBruto(1234567));
    nf->SetINFCPL(QStringLiteral("obs"));
    // False is the telling value here, because a NULL in this column reads back as true; a flag
    // that was never written would be caught.
    nf->SetLEI_TRANSP_FISCAL(false);
    nf->SetTPNF(0);
    nf->SetFINNFE(4);
    int id = 0;
    ASSERT_TRUE(NovoNFModel()->DefinirAcao(1).DefinirNF(nf).salvar(id));

    std::shared_ptr<INF> l;
    NovoNFModel()->find(id, l);
    EXPECT_EQ(l->GetID(), id);
    EXPECT_EQ(l->GetMODELO(), 55);
    EXPECT_EQ(l->GetSERIE(), QStringLiteral("3"));
    EXPECT_EQ(l->GetNNF(), nf->GetNNF());
    EXPECT_EQ(l->GetID_CLIENTE(), 1);
    EXPECT_EQ(l->GetDEST_CNPJCPF(), QStringLiteral("12345678000195"));
    EXPECT_EQ(l->GetDEST_XNOME(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(l->GetDEST_CEP(), 1310100);
    EXPECT_EQ(l->GetENTREGA_XLGR(), QStringLiteral("RUA A"));
    EXPECT_EQ(l->GetENTREGA_CMUN(), 3550308);
    EXPECT_EQ(l->GetRETIRADA_UF(), QStringLiteral("RJ"));
    EXPECT_EQ(l->GetMODFRETE(), 1);
    EXPECT_EQ(l->GetTRANSP_XNOME(), QStringLiteral("TRANSPORTES"));
    EXPECT_EQ(l->GetVEIC_PLACA(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(l->GetFAT_NFAT(), QStringLiteral("FAT-1"));
    EXPECT_EQ(l->GetFAT_VORIG(), Currency::DeBruto(1234567));
    EXPECT_EQ(l->GetINFCPL(), QStringLiteral("OBS"));
    EXPECT_FALSE(l->GetLEI_TRANSP_FISCAL());
    EXPECT_EQ(l->GetTPNF(), 0);
    EXPECT_EQ(l->GetFINNFE(), 4);
    EXPECT_EQ(l->GetTPAMB(), 2);
    EXPECT_EQ(l->GetSITUACAO(), 0);
    EXPECT_EQ(l->GetDATA_SAI_ENT(), nf->GetDATA_SAI_ENT());
    // The comparison stops at the hour, so it does not depend on how finely the column stores
    // time.
    EXPECT_EQ(l->GetHORA_SAI_ENT().hour(), nf->GetHORA_SAI_ENT().hour());
    EXPECT_EQ(l->GetID_VENDA(), 0);

    // Opcionais em branco vão como NULL.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1 AND ENTREGA_XNOME IS NULL "
                                           "AND RETIRADA_CMUN IS NULL AND TRANSP_UF IS NULL AND NATOP IS NOT NULL")
                                .arg(id)),
              1);
}

TEST_F(NFModel, FindDeNotaQueNaoExisteEVazio)
{
    std::shared_ptr<INF> nf;
    // An ID that is not found still gives a usable blank record, with ID 0 and model 65, never a
    // null pointer. Callers therefore have to test the ID, not the pointer.
    NovoNFModel()->find(0, nf);
    ASSERT_TRUE(nf);
    EXPECT_EQ(nf->GetID(), 0);
    EXPECT_EQ(nf->GetMODELO(), 65);
    NovoNFModel()->find(999, nf);
    EXPECT_EQ(nf->GetID(), 0);

    // LEI_TRANSP_FISCAL NULL vale true; a ligação com a venda não é lida.
    banco.Executa(QStringLiteral("INSERT INTO CLIENTES (RAZAO) VALUES ('X')"));
    // InsereNF takes model, series, number and situation, then a list of extra columns with their
    // SQL values. The row is linked to sale 7, yet the loaded record must show 0.
    const int id = InsereNF(65, QStringLiteral("1"), 1, 0, QStringLiteral("ID_VENDA, LEI_TRANSP_FISCAL"),
                            QStringLiteral("7, NULL"));
    NovoNFModel()->find(id, nf);
    EXPECT_TRUE(nf->GetLEI_TRANSP_FISCAL());
    EXPECT_EQ(nf->GetID_VENDA(), 0);
}

TEST_F(NFModel, NovaNFUsaSerieENumeroDaMemoria)
{
    // Sets the counters in memory without saving any note, so the numbers seen below can be traced
    // to Config.
    Config->LembraNFNumero(65, 33);
    Config->LembraNFNumero(55, 8);
    std::shared_ptr<INF> a, b, c;
    // A model other than 55 falls back to 65, which is why a and b both show 33. Showing a number
    // reserves nothing, so two open drafts may show the same one.
    NovoNFModel()->novaNF(57, a);
    NovoNFModel()->novaNF(65, b);
    NovoNFModel()->novaNF(55, c);
    EXPECT_EQ(a->GetMODELO(), 65);
    EXPECT_EQ(a->GetNNF(), 33);
    EXPECT_EQ(b->GetNNF(), 33); // só a gravação reserva
    EXPECT_EQ(c->GetMODELO(), 55);
    EXPECT_EQ(c->GetNNF(), 8);
    EXPECT_EQ(a->GetNATOP(), QStringLiteral("VENDA"));
    EXPECT_EQ(a->GetDATA_SAI_ENT(), NFComum::AgoraNaUFDaEmpresa().date());
    EXPECT_EQ(a->GetSERIE(), QString::number(Config->GetNFSerie65()));
}

TEST_F(NFModel, PreencheDestinatarioComOCliente)
{
    auto cliente = NovoCliente();
    cliente->SetID(9);
    cliente->SetFANTASIA(QStringLiteral("Loja Fantasia"));
    cliente->SetCNPJ(QStringLiteral("11111111111111"));
    // The client has both documents filled; the expected value comes from GetDOCUMENTO, so the
    // choice between them stays with the client record.
    cliente->SetCPF(QStringLiteral("52998224725"));
    cliente->SetIE(QStringLiteral("123.456"));
    cliente->SetUF(QStringLiteral("SP"));
    cliente->SetCEP(1001000);
    cliente->SetTEL1(QStringLiteral("(11) 9999-0000"));
    cliente->SetEMAIL(QStringLiteral("A@B.COM"));
    auto nf = NovoNF();
    nf->SetNATOP(QStringLiteral("INTACTA"));
    NovoNFModel()->preencheDestinatario(nf, cliente);
    EXPECT_EQ(nf->GetID_CLIENTE(), 9);
    EXPECT_EQ(nf->GetDEST_XNOME(), QStringLiteral("LOJA FANTASIA"));
    EXPECT_EQ(nf->GetDEST_CNPJCPF(), cliente->GetDOCUMENTO());
    // Punctuation is stripped on the way into the note: "123.456" becomes 123456, and the phone
    // "(11) 9999-0000" becomes 1199990000.
    EXPECT_EQ(nf->GetDEST_IE(), QStringLiteral("123456"));
    EXPECT_EQ(nf->GetDEST_UF(), QStringLiteral("SP"));
    EXPECT_EQ(nf->GetDEST_CEP(), 1001000);
    EXPECT_EQ(nf->GetDEST_FONE(), QStringLiteral("1199990000"));
    EXPECT_EQ(nf->GetDEST_EMAIL(), QStringLiteral("a@b.com"));
    // Filling in the recipient must leave the rest of the note alone, so switching clients does
    // not undo what was typed elsewhere.
    EXPECT_EQ(nf->GetNATOP(), QStringLiteral("INTACTA"));

    auto intacta = NovoNF();
    // A null client is accepted and changes nothing, so callers need no check of their own.
    NovoNFModel()->preencheDestinatario(intacta, nullptr);
    EXPECT_EQ(intacta->GetID_CLIENTE(), 0);
    EXPECT_TRUE(intacta->GetDEST_XNOME().isEmpty());
}

TEST_F(NFModel, TravasDeEdicao)
{
    // Captures the function name from the dialog title and accepts any line number, so edits to
    // the model's source do not break the comparison.
    const QRegularExpression titulo(QStringLiteral("^model\\.nf - (\\w+): Linha: \\d+$"));
    // LiberaEdicaoNF judges a situation code alone, without the database. Draft (0) and rejected
    // (3) pass in silence; a code it does not know, such as 8, is locked and not let through.
    EXPECT_TRUE(LiberaEdicaoNF(0));
    EXPECT_TRUE(LiberaEdicaoNF(3));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_FALSE(LiberaEdicaoNF(8));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Esta NF está em situação desconhecida e não pode mais ser alterada!")});
    EXPECT_EQ(titulo.match(dialogos.Ultimo().Titulo).captured(1), QStringLiteral("LiberaEdicaoNF"));

    dialogos.Limpa();
    // ID 0 means there is no record to look up: the answer is false without a dialog. An ID that
    // is set but not found, as in 12345 below, does warn.
    EXPECT_FALSE(NFEmEdicao(0));
    EXPECT_FALSE(NFEmEdicaoPeloFilho(QStringLiteral("NF_PAG"), 0));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());

    EXPECT_FALSE(NFEmEdicao(12345));
    EXPECT_EQ(dialogos.Avisos(), QStringList{QStringLiteral("A NF deste registro não existe mais!")});
    EXPECT_EQ(titulo.match(dialogos.Ultimo().Titulo).captured(1), QStringLiteral("NFEmEdicao"));

    const int autorizada = InsereNF(65, QStringLiteral("1"), 1, 2);
    const int rascunho = InsereNF(65, QStringLiteral("1"), 2, 0);
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG) VALUES (%1, 1, 10)").arg(autorizada));
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG) VALUES (%1, 1, 10)").arg(rascunho));
    // The child lock takes the ID of the payment row, not that of the note, so both IDs are read
    // back; the function then has to climb from the payment to the situation of its note.
    const int pag = int(banco.Inteiro(QStringLiteral("SELECT ID FROM NF_PAG WHERE ID_NF = %1").arg(autorizada)));
    const int pag2 = int(banco.Inteiro(QStringLiteral("SELECT ID FROM NF_PAG WHERE ID_NF = %1").arg(rascunho)));
    dialogos.Limpa();
    EXPECT_TRUE(NFEmEdicao(rascunho));
    EXPECT_TRUE(NFEmEdicaoPeloFilho(QStringLiteral("NF_PAG"), pag2));
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
    EXPECT_FALSE(NFEmEdicaoPeloFilho(QStringLiteral("NF_PAG"), pag));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("Esta NF está autorizada e não pode mais ser alterada!")});
    dialogos.Limpa();
    // A missing child row gives no way to reach a note, so the message covers both possibilities:
    // the record is gone, or its note was deleted.
    EXPECT_FALSE(NFEmEdicaoPeloFilho(QStringLiteral("NF_ITENS"), 777));
    EXPECT_EQ(dialogos.Avisos(),
              QStringList{QStringLiteral("O registro não existe mais, ou a NF dele foi excluída!")});
    EXPECT_EQ(titulo.match(dialogos.Ultimo().Titulo).captured(1), QStringLiteral("NFEmEdicaoPeloFilho"));
    // Só tabelas filhas da NF entram no texto do SQL.
    EXPECT_THROW(NFEmEdicaoPeloFilho(QStringLiteral("USUARIOS; --"), 1), EQuor);
}

TEST_F(NFModel, ListaEmOrdemComStatusETotais)
{
    banco.Executa(QStringLiteral("INSERT INTO CLIENTES (ID, RAZAO, CNPJ) VALUES (50, 'CLIENTE CINQUENTA', '12345678000195')"));
    banco.Executa(QStringLiteral("INSERT INTO CLIENTES (ID, RAZAO, CPF) VALUES (51, 'OUTRO', '52998224725')"));
    const QDate hoje = QDate::currentDate();
    auto data = [](const QDate& d) { return QStringLiteral("'") + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("'"); };
    // The notes cover each source of the listing date: a and c use the emission date, d has no
    // emission and uses the alteration date, b has neither and uses the registration date. Note c
    // was also altered today, which shows that emission comes first.
    const int a = InsereNF(65, QStringLiteral("1"), 1, 2, QStringLiteral("DATA_EMISSAO, CSTAT, VNF, ID_CLIENTE, XML"),
                           data(hoje.addDays(-2)) + QStringLiteral(", 100, 50.5, 50, '<nfeProc/>'"));
    const int b = InsereNF(65, QStringLiteral("1"), 2, 0, QStringLiteral("ID_CLIENTE, DEST_XNOME"),
                           QStringLiteral("51, 'NOME DO DESTINO'"));
    const int c = InsereNF(65, QStringLiteral("1"), 3, 3, QStringLiteral("DATA_EMISSAO, CSTAT, DATA_ALTERACAO"),
                           data(hoje.addDays(-2)) + QStringLiteral(", 539, ") + data(hoje));
    const int d = InsereNF(65, QStringLiteral("1"), 4, 9, QStringLiteral("DATA_ALTERACAO"), data(hoje.addDays(-1)));
    // These two must stay out of the list: one was issued 40 days ago, outside the 10-day window,
    // and the other is of model 55.
    InsereNF(65, QStringLiteral("1"), 5, 2, QStringLiteral("DATA_EMISSAO"), data(hoje.addDays(-40)));
    InsereNF(55, QStringLiteral("1"), 6, 2);
    // Two payments on the same note check that VPAGO is a sum (20 + 30.5 = 50.5) and that joining
    // payments does not list the note twice.
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG) VALUES (%1, 1, 20)").arg(a));
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG) VALUES (%1, 3, 30.5)").arg(a));

    QStandardItemModel dados;
    // The 0 in the client position means every client; the two dates bound the listing date, and
    // today's notes are included.
    NovoNFModel()->get(dados, 65, 0, hoje.addDays(-10), hoje);
    // Finds columns by header name, so the test does not depend on their order in the query.
    auto col = [&dados](const QString& nome) {
        for (int i = 0; i < dados.columnCount(); ++i)
            if (dados.headerData(i, Qt::Horizontal).toString() == nome) return i;
        return -1;
    };
    auto valor = [&](int linha, const QString& nome) { return dados.data(dados.index(linha, col(nome))); };
    ASSERT_EQ(dados.rowCount(), 4);
    // Hoje: b (cadastro); ontem: d (alteração); anteontem: c e a (emissão), ID maior primeiro.
    QList<int> ids;
    for (int r = 0; r < 4; ++r) ids << valor(r, QStringLiteral("ID")).toInt();
    // Notes c and a share the same date, so the higher ID decides and c comes first.
    EXPECT_EQ(ids, (QList<int>{b, d, c, a}));
    EXPECT_EQ(valor(0, QStringLiteral("STATUS")).toString(), QStringLiteral("Rascunho"));
    // Situation 9 has no known name and shows as a dash. Where a CSTAT exists it follows the name
    // in brackets, as in the two rows below.
    EXPECT_EQ(valor(1, QStringLiteral("STATUS")).toString(), QStringLiteral("-"));
    EXPECT_EQ(valor(2, QStringLiteral("STATUS")).toString(), QStringLiteral("Rejeitada [539]"));
    EXPECT_EQ(valor(3, QStringLiteral("STATUS")).toString(), QStringLiteral("Autorizada [100]"));
    // The recipient name written on the note wins over the client's register, where client 51 is
    // 'OUTRO'; note a has no such name and falls back to the register.
    EXPECT_EQ(valor(0, QStringLiteral("CLIENTE")).toString(), QStringLiteral("NOME DO DESTINO"));
    EXPECT_EQ(valor(3, QStringLiteral("CLIENTE")).toString(), QStringLiteral("CLIENTE CINQUENTA"));
    EXPECT_EQ(valor(3, QStringLiteral("DOC")).toString(), QStringLiteral("12345678000195"));
    EXPECT_EQ(valor(0, QStringLiteral("DOC")).toString(), QStringLiteral("52998224725"));
    EXPECT_TRUE(valor(1, QStringLiteral("CLIENTE")).toString().isEmpty());
    // Compares amounts as Currency, so the number of decimals in the text does not matter: 505000
    // raw is 50.5.
    EXPECT_EQ(Currency::DeTexto(valor(3, QStringLiteral("VPAGO")).toString()), Currency::DeBruto(505000));
    EXPECT_EQ(Currency::DeTexto(valor(3, QStringLiteral("VNF")).toString()), Currency::DeBruto(505000));
    EXPECT_EQ(Currency::DeTexto(valor(0, QStringLiteral("VPAGO")).toString()), Currency());

    // Só do cliente 51, mesmo que outro destino tenha o mesmo nome.
    NovoNFModel()->get(dados, 65, 51, hoje.addDays(-10), hoje);
    ASSERT_EQ(dados.rowCount(), 1);
    EXPECT_EQ(valor(0, QStringLiteral("ID")).toInt(), b);
}

TEST_F(NFModel, TransportadorasUmaPorNomeEDocumento)
{
    const QString cols = QStringLiteral("TRANSP_XNOME, TRANSP_CNPJCPF, TRANSP_XMUN");
    // The first two rows share name and document but not the city, so they must merge into one
    // line showing the city of the later note. The fourth has a blank name and must not be listed.
    InsereNF(55, QStringLiteral("1"), 1, 2, cols, QStringLiteral("'RAPIDO SUL', '12345678000195', 'VELHA'"));
    InsereNF(55, QStringLiteral("1"), 2, 2, cols, QStringLiteral("'RAPIDO SUL', '12345678000195', 'NOVA'"));
    InsereNF(55, QStringLiteral("1"), 3, 2, cols, QStringLiteral("'ALFA CARGAS', '98765432000100', 'X'"));
    InsereNF(55, QStringLiteral("1"), 4, 2, cols, QStringLiteral("'  ', NULL, 'X'"));

    QStandardItemModel dados;
    // Reads name and city by position (columns 2 and 4), so reordering the query's columns means
    // changing this helper too.
    auto linhas = [&dados]() {
        QStringList r;
        for (int i = 0; i < dados.rowCount(); ++i)
            r << dados.data(dados.index(i, 2)).toString() + QStringLiteral("/") + dados.data(dados.index(i, 4)).toString();
        return r;
    };
    NovoNFModel()->getTransportadoras(dados, QString(), 10);
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("ALFA CARGAS/X"), QStringLiteral("RAPIDO SUL/NOVA")}));
    NovoNFModel()->getTransportadoras(dados, QStringLiteral("rapido"), 10);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("RAPIDO SUL/NOVA")});
    // The dot is ignored when searching by document: "98.765" is matched as 98765 against
    // 98765432000100.
    NovoNFModel()->getTransportadoras(dados, QStringLiteral("98.765"), 10);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("ALFA CARGAS/X")});
    // 15 dígitos ou mais: os documentos não entram na busca.
    NovoNFModel()->getTransportadoras(dados, QStringLiteral("123456780001950"), 10);
    EXPECT_TRUE(linhas().isEmpty());
    // The last argument limits the number of lines: two carriers qualify and one is returned.
    NovoNFModel()->getTransportadoras(dados, QString(), 1);
    EXPECT_EQ(linhas().size(), 1);
}

TEST_F(NFModel, ContagensEConsultasPequenas)
{
    const QString chave = QStringLiteral("35240112345678000195650010000000011000000010");
    // Notes a and b share both the sale and the key but differ in situation and dates, so each
    // query below shows which of the two it picks.
    const int a = InsereNF(65, QStringLiteral("1"), 1, 0, QStringLiteral("ID_VENDA, CHAVE, DATA_EMISSAO"),
                           QStringLiteral("70, '") + chave + QStringLiteral("', '2024-01-15'"));
    const int b = InsereNF(65, QStringLiteral("1"), 2, 3, QStringLiteral("ID_VENDA, CSTAT, XMOTIVO, CHAVE"),
                           QStringLiteral("70, 539, 'DUPLICIDADE', '") + chave + QStringLiteral("'"));
    InsereNF(65, QStringLiteral("1"), 3, 2);
    InsereNF(65, QStringLiteral("1"), 4, 1);
    InsereNF(55, QStringLiteral("1"), 5, 0);

    auto m = NovoNFModel();
    EXPECT_EQ(m->quantidade(65), 4);
    // Counts draft, rejected and in-transmission notes (situations 0, 3 and 1); of the four notes
    // of model 65, the authorised one is left out.
    EXPECT_EQ(m->pendentes(65), 3);
    EXPECT_EQ(m->pendentes(55), 1);

    // Starting at -1 shows that the outputs are really written, including the reset to 0 when no
    // note is found.
    int idNF = -1, modelo = -1, numero = -1;
    QDate data;
    EXPECT_TRUE(m->vendaVinculada(70, idNF, modelo, numero, data));
    // Of the two notes of sale 70, the later one answers for it. It has no emission date, so the
    // date returned is that of its registration, today.
    EXPECT_EQ(idNF, b);
    EXPECT_EQ(modelo, 65);
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(data, QDate::currentDate());
    EXPECT_FALSE(m->vendaVinculada(71, idNF, modelo, numero, data));
    EXPECT_EQ(idNF, 0);

    int cStat = -1;
    QString motivo;
    EXPECT_TRUE(m->statusFiscalVenda(70, numero, cStat, motivo));
    EXPECT_EQ(cStat, 539);
    EXPECT_EQ(motivo, QStringLiteral("DUPLICIDADE"));
    // Sale 0 means no sale, and cStat must go back to 0 rather than keep the 539 of the previous
    // call.
    EXPECT_FALSE(m->statusFiscalVenda(0, numero, cStat, motivo));
    EXPECT_EQ(cStat, 0);

    // Spaces and dots inside the key are removed before the search. The 43-digit text returns 0
    // because an incomplete key is not used as a prefix. With two notes holding the same key, the
    // earlier one is returned.
    EXPECT_EQ(m->idPorChave(chave.left(20) + QStringLiteral(" . ") + chave.mid(20)), a);
    EXPECT_EQ(m->idPorChave(chave.left(43)), 0);
    // The year comes from the emission date when there is one, here 2024, and otherwise from the
    // current registration; ID 0 gives year 0.
    EXPECT_EQ(m->anoNumeracao(a), 2024);
    EXPECT_EQ(m->anoNumeracao(b), QDate::currentDate().year());
    EXPECT_EQ(m->anoNumeracao(0), 0);
    EXPECT_EQ(m->dataListagem(a), QDate(2024, 1, 15));
    EXPECT_EQ(m->dataListagem(b), QDate::currentDate());
    // A note that does not exist yields an invalid QDate, which callers have to test before using
    // it as a filter.
    EXPECT_FALSE(m->dataListagem(9999).isValid());
}

} // namespace

}  // namespace nf_model_test
