// Cabeçalho de nota que já existe fora do programa (importa) e a cópia de uma
// nota em rascunho novo (clona), num banco embarcado de verdade.
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "tests/issuing_nfe/NFTeste.h"
#include "tests/support/LinhaPresaUmaVez.h"

namespace nf_importa_clona_test {

namespace {

// Chave de 44 dígitos com o número no lugar dele (o dígito verificador não
// importa aqui).
QString Chave(int modelo, int serie, int numero, const QString& cnf = QStringLiteral("12345678"))
{
    // The pieces add up to 44 digits: a fixed 20-digit prefix, 2 for the model, 3 for the series,
    // 9 for the number, a "1", the 8 of cnf and a closing "0". Chave(55, 1, 120) ends in 55 001
    // 000000120 1 12345678 0. The padding only fills and never cuts, so a model without two digits
    // or a cnf without eight gives a key of the wrong length.
    return QStringLiteral("35260311222333000181") + QString::number(modelo) +
           QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1") + cnf + QStringLiteral("0");
}

// Shared by the import tests and, through NFClona, by the clone tests, which need an imported note
// as their source.
class NFImporta : public TesteNF {
protected:
    // Fills a header as an already authorized note would have it. The tests change single fields
    // afterwards, so a new required field belongs here.
    std::shared_ptr<INF> Registro(int modelo, const QString& serie, int numero)
    {
        std::shared_ptr<INF> nf = NovoNF();
        nf->SetMODELO(int16_t(modelo));
        // The series goes in as the text received, while the key below takes its integer value:
        // "001" and "1" give the same key.
        nf->SetSERIE(serie);
        nf->SetNNF(numero);
        nf->SetCHAVE(Chave(modelo, serie.toInt(), numero));
        nf->SetNATOP(QStringLiteral("venda de mercadoria"));
        nf->SetDATA_EMISSAO(QDate(2026, 3, 10));
        nf->SetHORA_EMISSAO(QTime(14, 30, 5));
        nf->SetSITUACAO(2);
        nf->SetCSTAT(100);
        nf->SetXMOTIVO(QStringLiteral("Autorizado o uso da NF-e"));
        nf->SetNPROT(QStringLiteral("135260000012345"));
        nf->SetDATA_AUTORIZACAO(QDateTime(QDate(2026, 3, 10), QTime(14, 30, 9)));
        nf->SetXML(QStringLiteral("<nfeProc/>"));
        // The raw value carries four decimal places, so 1234500 is 123.45.
        nf->SetVNF(Currency::DeBruto(1234500));
        nf->SetTPAMB(1);
        nf->SetCRT(1);
        return nf;
    }
    // Uses EXPECT because gtest's ASSERT macros cannot return from a function that yields a value.
    // After a refusal the test keeps running, so callers that need the note check that the id is
    // above zero.
    int Importa(const std::shared_ptr<INF>& nf)
    {
        int id = 0;
        EXPECT_TRUE(NovoNFModel()->importa(nf, id));
        return id;
    }
};

TEST_F(NFImporta, GravaOCabecalhoComoVeio)
{
    const int id = Importa(Registro(55, QStringLiteral("001"), 120));
    ASSERT_GT(id, 0);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    EXPECT_EQ(nf->GetCHAVE(), Chave(55, 1, 120));
    // The record went in with "001"; the series is stored without the leading zeros.
    EXPECT_EQ(nf->GetSERIE(), QStringLiteral("1"));
    EXPECT_EQ(nf->GetNNF(), 120);
    EXPECT_EQ(nf->GetSITUACAO(), 2);
    EXPECT_EQ(nf->GetCSTAT(), 100);
    EXPECT_EQ(nf->GetNPROT(), QStringLiteral("135260000012345"));
    EXPECT_EQ(nf->GetXML(), QStringLiteral("<nfeProc/>"));
    EXPECT_EQ(nf->GetDATA_EMISSAO(), QDate(2026, 3, 10));
    EXPECT_EQ(nf->GetDATA_AUTORIZACAO(), QDateTime(QDate(2026, 3, 10), QTime(14, 30, 9)));
    // Not everything stays as typed: the text given in lower case comes back in upper case.
    EXPECT_EQ(nf->GetNATOP(), QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_EQ(nf->GetVNF(), Currency::DeBruto(1234500));
    // Registro never sets CNF; the expected value is the eight digits that Chave puts before the
    // last one.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CNF FROM NF WHERE ID = %1").arg(id)), 12345678);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1 AND ID_CLIENTE IS NULL").arg(id)), 1);
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(NFImporta, ContadoresSoAndamParaAFrente)
{
    // Each case holds the stored series and number, those of the imported note, and the stored
    // pair expected afterwards.
    struct Caso {
        const char* nome;
        int serieConfig, numeroConfig, serie, numero;
        int serieDepois, numeroDepois;
    };
    // In the configured series the counter becomes the larger of its own value and the imported
    // number plus one: 120 against 100 gives 121, while 80 leaves 100. A higher series takes over
    // with its own number, so 2/7 gives 2/8. A lower one changes nothing, even with number 500.
    const Caso casos[] = {
        {"número além do contador", 1, 100, 1, 120, 1, 121},
        {"número no contador", 1, 100, 1, 100, 1, 101},
        {"número abaixo do contador", 1, 100, 1, 80, 1, 100},
        {"série acima da configurada", 1, 100, 2, 7, 2, 8},
        {"série abaixo da configurada", 3, 100, 2, 500, 3, 100},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        GravaConfig(QStringLiteral("NF_SERIE_55"), QString::number(c.serieConfig));
        GravaConfig(QStringLiteral("NF_NUMERO_55"), QString::number(c.numeroConfig));
        auto nf = Registro(55, QString::number(c.serie), c.numero);
        // Replaces the key made by Registro with one whose cnf follows the case: 00000001,
        // 00000002 and so on.
        nf->SetCHAVE(Chave(55, c.serie, c.numero, QStringLiteral("%1").arg(++n, 8, 10, QLatin1Char('0'))));
        ASSERT_GT(Importa(nf), 0);
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_SERIE_55")).toInt(), c.serieDepois);
        EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")).toInt(), c.numeroDepois);
        // Empties the table so that no note from one case can affect the next; the counters are
        // rewritten at the top of the loop.
        banco.Executa(QStringLiteral("DELETE FROM NF"));
    }
    // O contador do outro modelo não se mexe.
    EXPECT_TRUE(ValorConfig(QStringLiteral("NF_NUMERO_65")).isEmpty());
    // Config keeps its own number, apart from the stored row. The fourth case was the last to
    // advance it, to 8; the fifth leaves the row at 100 and does not touch this value.
    EXPECT_EQ(Config->GetNFNumero55(), 8);
}

TEST_F(NFImporta, RegistroRecusadoNaoGravaNada)
{
    // Starts at a value other than zero to prove that a refusal clears the output id.
    int id = 7;
    EXPECT_FALSE(NovoNFModel()->importa(nullptr, id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(NovoNFModel()->importa(Registro(57, QStringLiteral("1"), 5), id));
    auto semChave = Registro(65, QStringLiteral("1"), 5);
    // Only 34 digits: the key stops after the note number, lacking the final ten.
    semChave->SetCHAVE(QStringLiteral("3526031122233300018165001000000005"));
    EXPECT_FALSE(NovoNFModel()->importa(semChave, id));
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("A NF não foi informada para importar!"),
                                              QStringLiteral("Modelo da NF inválido (use 65 ou 55)!"),
                                              QStringLiteral("A NF importada precisa da chave de acesso!")}));
    // Only the start of the title is compared, since what follows "Linha: " is left open.
    EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TNFModel - importa: Linha: ")));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
}

TEST_F(NFImporta, NumeroRepetidoNaSerieSobeComoErroESemMexerNoContador)
{
    GravaConfig(QStringLiteral("NF_SERIE_65"), QStringLiteral("1"));
    GravaConfig(QStringLiteral("NF_NUMERO_65"), QStringLiteral("10"));
    // Takes number 30 of series 1 in model 65 beforehand, so the import below collides with it.
    InsereNF(65, QStringLiteral("1"), 30, 2);
    int id = 0;
    try {
        // Had it gone through, number 30 would have moved the counter from 10 to 31. The unchanged
        // 10 checked at the end shows that the note and the counter stand or fall together.
        NovoNFModel()->importa(Registro(65, QStringLiteral("1"), 30), id);
        ADD_FAILURE() << "devia lançar";
    } catch (const EQuor& e) {
        EXPECT_TRUE(e.Mensagem().contains(QStringLiteral("\rErro ao importar o cabeçalho da NF!\rErro: ")));
    }
    EXPECT_EQ(id, 0);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("10"));
}

// Outra estação com uma linha presa bem na gravação do cabeçalho: a
// importação desfaz, espera e grava na segunda tentativa, em vez de cair no
// erro do banco.
TEST_F(NFImporta, EsperaALinhaPresaPorOutraEstacao)
{
    GravaConfig(QStringLiteral("NF_SERIE_55"), QStringLiteral("1"));
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("5"));
    // Has to exist before the import starts, because it is what makes the first write to NF find a
    // held row.
    TLinhaPresaUmaVez presa(banco, QStringLiteral("NF"));
    const int id = Importa(Registro(55, QStringLiteral("1"), 10));
    EXPECT_GT(id, 0);
    // One attempt that was held and one that went through. The single row and the counter at 11
    // show that the first left nothing behind and that the number was counted once.
    EXPECT_EQ(presa.Tentativas(), 2);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF WHERE NNF = 10")), 1);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("11"));
}

class NFClona : public NFImporta {
protected:
    // Despite the name, it serves for any query that yields one integer, such as MAX(ID) or
    // SITUACAO, and not just for counts.
    int Conta(const QString& sql) { return int(banco.Inteiro(sql)); }
};

TEST_F(NFClona, AutorizadaViraRascunhoComProximoNumeroESemNadaDoDocumento)
{
    GravaConfig(QStringLiteral("NF_SERIE_55"), QStringLiteral("1"));
    GravaConfig(QStringLiteral("NF_NUMERO_55"), QStringLiteral("50"));
    // Differs on purpose from the stored series and from the source note, both 1: the clone must
    // come out with 3, the value held by Config.
    Config->SetNFSerie55(3);
    // The source has TPAMB 1, so the 2 expected in the clone can only come from this setting.
    Config->SetNFAmbienteProducao(false);
    auto origem = Registro(55, QStringLiteral("1"), 20);
    origem->SetDEST_XNOME(QStringLiteral("CLIENTE DE TESTE"));
    origem->SetDATA_SAI_ENT(QDate(2026, 3, 10));
    origem->SetHORA_SAI_ENT(QTime(15, 0));
    const int idOrigem = Importa(origem);
    // Puts values in fields that Registro leaves alone, so that finding them empty in the clone
    // proves they were cleared.
    banco.Executa(QStringLiteral("UPDATE NF SET ID_VENDA = 99, XML_CANCELADO = 'x' WHERE ID = %1").arg(idOrigem));
    // Dois volumes com lacres; itens fora de ordem; um item com dois combustíveis.
    for (int v = 1; v <= 2; ++v) {
        banco.Executa(QStringLiteral("INSERT INTO NF_VOL (ID_NF, QVOL, ESP) VALUES (%1, %2, 'CAIXA')").arg(idOrigem).arg(v));
        // The row just inserted has the highest ID, which is how its generated key is recovered
        // for the child rows; keep each such query right after its insert.
        const int idVol = Conta(QStringLiteral("SELECT MAX(ID) FROM NF_VOL"));
        banco.Executa(QStringLiteral("INSERT INTO NF_VOL_LACRE (ID_VOL, NLACRE) VALUES (%1, 'L%2A')").arg(idVol).arg(v));
        banco.Executa(QStringLiteral("INSERT INTO NF_VOL_LACRE (ID_VOL, NLACRE) VALUES (%1, 'L%2B')").arg(idVol).arg(v));
    }
    // Item 2 is inserted before item 1, so ID order and NITEM order disagree and a copy made by ID
    // would be noticed.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, XPROD, QCOM, VPROD) VALUES (%1, 2, 'SEGUNDO', 1, 5)").arg(idOrigem));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, XPROD, QCOM, VPROD) VALUES (%1, 1, 'PRIMEIRO', 2, 7.5)").arg(idOrigem));
    const int item1 = Conta(QStringLiteral("SELECT MAX(ID) FROM NF_ITENS"));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_ICMS (ID_ITEM, VBC, PICMS, VICMS) VALUES (%1, 7.5, 18, 1.35)").arg(item1));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COMB (ID_ITEM, CPRODANP, DESCANP) VALUES (%1, 210203001, 'PRIMEIRO')").arg(item1));
    const int comb1 = Conta(QStringLiteral("SELECT MAX(ID) FROM NF_ITEM_COMB"));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COMB_ORIG (ID_COMB, INDIMPORT, CUFORIG, PORIG) VALUES (%1, 0, 35, 100)").arg(comb1));
    // A second fuel on the same item, without an origin row, to check that the clone keeps the
    // first one.
    banco.Executa(QStringLiteral("INSERT INTO NF_ITEM_COMB (ID_ITEM, CPRODANP, DESCANP) VALUES (%1, 1, 'SEGUNDO')").arg(item1));
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG) VALUES (%1, 1, 12.5)").arg(idOrigem));
    banco.Executa(QStringLiteral("INSERT INTO NF_REBOQUE (ID_NF, PLACA, UF) VALUES (%1, 'ABC1234', 'SP')").arg(idOrigem));

    int novo = 0;
    ASSERT_TRUE(NovoNFModel()->clona(idOrigem, novo));
    ASSERT_GT(novo, idOrigem);

    std::shared_ptr<INF> nf;
    NovoNFModel()->find(novo, nf);
    EXPECT_EQ(nf->GetSITUACAO(), 0);
    EXPECT_EQ(nf->GetNNF(), 50);
    EXPECT_EQ(nf->GetSERIE(), QStringLiteral("3"));
    EXPECT_EQ(nf->GetTPAMB(), 2);
    EXPECT_TRUE(nf->GetCHAVE().isEmpty());
    EXPECT_TRUE(nf->GetNPROT().isEmpty());
    EXPECT_TRUE(nf->GetXML().isEmpty());
    EXPECT_TRUE(nf->GetXML_CANCELADO().isEmpty());
    EXPECT_EQ(nf->GetCSTAT(), 0);
    EXPECT_FALSE(nf->GetDATA_EMISSAO().isValid());
    EXPECT_FALSE(nf->GetDATA_AUTORIZACAO().isValid());
    // The source left on 10 March 2026; since it had a date, the clone gets the current one in the
    // company's state.
    EXPECT_EQ(nf->GetDATA_SAI_ENT(), NFComum::AgoraNaUFDaEmpresa().date());
    EXPECT_EQ(nf->GetDEST_XNOME(), QStringLiteral("CLIENTE DE TESTE"));
    EXPECT_EQ(nf->GetVNF(), Currency::DeBruto(1234500));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1 AND ID_VENDA IS NULL AND CNF IS NULL").arg(novo)), 1);
    // The clone used 50, so both the stored row and Config must now point to 51.
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_55")), QStringLiteral("51"));
    EXPECT_EQ(Config->GetNFNumero55(), 51);

    // Filhos: volumes com os lacres apontando para os volumes novos; itens na
    // ordem do NITEM; só o primeiro combustível, com a origem.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_VOL_LACRE L JOIN NF_VOL V ON V.ID = L.ID_VOL WHERE V.ID_NF = %1").arg(novo)), 4);
    // Rules out all four seals having landed on a single new volume.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(DISTINCT ID_VOL) FROM NF_VOL_LACRE L JOIN NF_VOL V ON V.ID = L.ID_VOL WHERE V.ID_NF = %1").arg(novo)), 2);
    TQuorDB db;
    // Ordering by ID shows the order in which the clone's items were written.
    db.Query.SetSQL(QStringLiteral("SELECT XPROD FROM NF_ITENS WHERE ID_NF = :ID ORDER BY ID"));
    db.Query.ParamByName(QStringLiteral("ID")).SetInteger(novo);
    db.Query.Open();
    QStringList itens;
    for (; !db.Query.Eof(); db.Query.Next()) itens << db.Query.Fields(0).AsString();
    EXPECT_EQ(itens, (QStringList{QStringLiteral("PRIMEIRO"), QStringLiteral("SEGUNDO")}));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_ICMS M JOIN NF_ITENS I ON I.ID = M.ID_ITEM WHERE I.ID_NF = %1 AND M.VICMS = 1.35").arg(novo)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_COMB C JOIN NF_ITENS I ON I.ID = C.ID_ITEM WHERE I.ID_NF = %1").arg(novo)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_COMB_ORIG O JOIN NF_ITEM_COMB C ON C.ID = O.ID_COMB "
                                   "JOIN NF_ITENS I ON I.ID = C.ID_ITEM WHERE I.ID_NF = %1 AND C.DESCANP = 'PRIMEIRO'").arg(novo)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1 AND VPAG = 12.5").arg(novo)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_REBOQUE WHERE ID_NF = %1").arg(novo)), 1);

    // A origem continua como estava.
    EXPECT_EQ(Conta(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(idOrigem)), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1").arg(idOrigem)), 2);
    // Two fuels from the source plus the one copied.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_COMB")), 3);
}

TEST_F(NFClona, SemDataDeSaidaSemContadorEColunaNova)
{
    // Coluna nova numa tabela filha: vai junto sem mudar nada no código.
    banco.Executa(QStringLiteral("ALTER TABLE NF_ITENS ADD CAMPO_NOVO VARCHAR(10)"));
    ASSERT_TRUE(ValorConfig(QStringLiteral("NF_NUMERO_65")).isEmpty());
    // With no stored row, the number remembered by Config is the one used: the clone takes 9 and
    // the row is created with 10.
    Config->LembraNFNumero(65, 9);
    const int idOrigem = InsereNF(65, QStringLiteral("1"), 3, 4);
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM, XPROD, CAMPO_NOVO) VALUES (%1, 1, 'A', 'copiado')").arg(idOrigem));
    int novo = 0;
    ASSERT_TRUE(NovoNFModel()->clona(idOrigem, novo));
    EXPECT_EQ(Conta(QStringLiteral("SELECT NNF FROM NF WHERE ID = %1").arg(novo)), 9);
    EXPECT_EQ(ValorConfig(QStringLiteral("NF_NUMERO_65")), QStringLiteral("10"));
    // The counterpart of the previous test: a source without exit date and time gives a clone
    // without them, not one dated today.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF WHERE ID = %1 AND DATA_SAI_ENT IS NULL AND HORA_SAI_ENT IS NULL").arg(novo)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1 AND CAMPO_NOVO = 'copiado'").arg(novo)), 1);
}

TEST_F(NFClona, SemIDOuNotaQueSumiuAvisa)
{
    // As in the import, a refusal must reset the output id.
    int novo = 5;
    EXPECT_FALSE(NovoNFModel()->clona(0, novo));
    EXPECT_EQ(novo, 0);
    // The table is empty, so this ID passes the zero check and fails only when the note is looked
    // up, hence the different warning.
    EXPECT_FALSE(NovoNFModel()->clona(777, novo));
    EXPECT_EQ(dialogos.Avisos(), (QStringList{QStringLiteral("NF sem ID para clonar!"),
                                              QStringLiteral("A NF que você quer clonar não existe mais!")}));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")), 0);
}

} // namespace

}  // namespace nf_importa_clona_test
