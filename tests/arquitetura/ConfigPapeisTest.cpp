// Abaixo da partida ninguém vê as configurações inteiras: uma classe lê os
// papéis de que precisa por um membro "TConfigPapeis<...> Config", e uma
// função livre por um TConfigPapeis local com o mesmo nome ou pelo papel com
// posse (PapelDoConfig<Papel>()). Ficam de fora as configurações
// (data/QuorConfig*), o lar dos objetos globais (data/QuorCore.*), a partida
// (app/ e main.cpp); os testes e as medidas (bench/) não são do programa.
//
// A regra, conferida no código de cada arquivo sem comentários e sem textos:
//   1. o nome IConfig (a interface inteira) não aparece;
//   2. ::Config (o global pelo nome qualificado) não aparece;
//   3. cada uso do nome Config sem qualificação (que não vem depois de ".",
//      "->" ou "::") está no alcance de um TConfigPapeis chamado Config: no
//      corpo de uma classe que o declara ou herda de uma base que o declara,
//      no corpo de um método dessa classe (definido em qualquer arquivo do
//      programa, com o inicializador do construtor), ou depois da declaração
//      local num bloco que contém o uso.
// Como o compilador, a conferência procura a declaração do bloco mais interno
// para fora: um uso que não acha nenhum TConfigPapeis só pode ser o Config
// global inteiro, e ela dá o arquivo e a linha. As classes são achadas pelo
// nome em todo o programa (duas classes de mesmo nome contam como uma).
#include "tests/arquitetura/CodigoFonte.h"
#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace config_papeis_test {

namespace {

// Um bloco entre chaves e o que vem antes dele desde o último ";", "{" ou "}"
// (a cabeça: a assinatura de uma função, o nome de uma classe...).
struct TBloco {
    qsizetype InicioCabeca = 0;
    qsizetype Abre = 0;
    qsizetype Fecha = 0;
    QString Cabeca;
    int Pai = -1;
};

QList<TBloco> BlocosDe(const QString& codigo)
{
    QList<TBloco> blocos;
    QList<int> abertos;
    qsizetype ultimo = 0;
    for (qsizetype i = 0; i < codigo.size(); ++i) {
        const QChar c = codigo.at(i);
        if (c == QLatin1Char(';')) {
            ultimo = i + 1;
        } else if (c == QLatin1Char('{')) {
            blocos.append(
                {ultimo, i, codigo.size(), codigo.mid(ultimo, i - ultimo), abertos.isEmpty() ? -1 : abertos.last()});
            abertos.append(int(blocos.size() - 1));
            ultimo = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (!abertos.isEmpty()) blocos[abertos.takeLast()].Fecha = i;
            ultimo = i + 1;
        }
    }
    return blocos;
}

// O bloco mais interno que contém a posição (com a cabeça); -1 fora de todos.
// Os blocos estão na ordem em que abrem: o último que contém é o mais interno.
int DonoDe(const QList<TBloco>& blocos, qsizetype pos)
{
    int dono = -1;
    for (int k = 0; k < blocos.size(); ++k)
        if (blocos[k].InicioCabeca <= pos && pos <= blocos[k].Fecha) dono = k;
    return dono;
}

// Classe de um bloco: a definida por ele (com as bases) ou a do método que
// ele define; vazio nos demais.
struct TClasseDoBloco {
    QString Nome;
    bool Definicao = false;
    QStringList Bases;
};

TClasseDoBloco ClasseDoBloco(const QString& cabeca)
{
    static const QRegularExpression classe(
        QStringLiteral(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::([^{]*))?$)"));
    static const QRegularExpression base(QStringLiteral(R"((\w+)\s*(?:<.*>)?\s*(?:\.\.\.)?\s*$)"));
    // o nome antes do primeiro "(": TClasse::Metodo( ou TClasse<T>::operator==(
    static const QRegularExpression metodo(
        QStringLiteral(R"((\w+)\s*(?:<[^<>]*>)?\s*::\s*(?:~?\w+|operator\s*[^\s(]+)\s*\($)"));
    const QString c = cabeca.trimmed();
    TClasseDoBloco r;
    const auto m = classe.match(c);
    if (m.hasMatch() && !c.contains(QLatin1Char('('))) {
        r.Nome = m.captured(1);
        r.Definicao = true;
        for (const QString& parte : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto b = base.match(parte.trimmed());
            if (b.hasMatch()) r.Bases << b.captured(1);
        }
        return r;
    }
    const qsizetype parentese = c.indexOf(QLatin1Char('('));
    const auto mm = metodo.match(c.left(parentese + 1));
    if (mm.hasMatch()) r.Nome = mm.captured(1);
    return r;
}

const QRegularExpression& DeclaracaoDoMembro()
{
    static const QRegularExpression d(QStringLiteral(R"(\bTConfigPapeis\s*<[^;{}()]*>\s+(Config)\b)"));
    return d;
}

// Quem declara o membro e de quem cada classe herda, em todos os arquivos.
struct TClasses {
    QSet<QString> ComMembro;
    QHash<QString, QSet<QString>> Bases;

    void Le(const QString& codigo)
    {
        const QList<TBloco> blocos = BlocosDe(codigo);
        for (const TBloco& b : blocos) {
            const TClasseDoBloco c = ClasseDoBloco(b.Cabeca);
            if (c.Definicao)
                for (const QString& base : c.Bases) Bases[c.Nome].insert(base);
        }
        for (auto it = DeclaracaoDoMembro().globalMatch(codigo); it.hasNext();) {
            const int dono = DonoDe(blocos, it.next().capturedStart(1));
            if (dono < 0) continue;
            const TClasseDoBloco c = ClasseDoBloco(blocos[dono].Cabeca);
            if (c.Definicao) ComMembro.insert(c.Nome);
        }
    }

    bool TemMembro(const QString& classe, QSet<QString>& vistas) const
    {
        if (ComMembro.contains(classe)) return true;
        if (vistas.contains(classe)) return false;
        vistas.insert(classe);
        for (const QString& base : Bases.value(classe))
            if (TemMembro(base, vistas)) return true;
        return false;
    }
};

// Arquivos que podem ver as configurações inteiras.
bool VeConfigInteiro(const QString& arquivo)
{
    static const QRegularExpression configuracoes(QStringLiteral(R"(^data/QuorConfig\w*\.(h|cpp)$)"));
    return configuracoes.match(arquivo).hasMatch() || arquivo == QLatin1String("data/QuorCore.h") ||
           arquivo == QLatin1String("data/QuorCore.cpp") || arquivo == QLatin1String("main.cpp") ||
           arquivo.startsWith(QLatin1String("app/"));
}

// Problemas de um arquivo (código já sem comentários e textos): "arquivo
// nomeia IConfig", "arquivo usa ::Config" e "arquivo:linha usa o Config
// global" para cada uso fora do alcance de um TConfigPapeis.
QStringList Problemas(const TClasses& classes, const QString& arquivo, const QString& codigo)
{
    QStringList problemas;
    if (VeConfigInteiro(arquivo)) return problemas;
    static const QRegularExpression inteiro(QStringLiteral(R"(\bIConfig\b)"));
    static const QRegularExpression qualificado(QStringLiteral(R"((?<![\w>])::\s*Config\b)"));
    static const QRegularExpression uso(QStringLiteral(R"((?<![\w.>:])\bConfig\b)"));
    if (inteiro.match(codigo).hasMatch()) problemas << arquivo + QStringLiteral(" nomeia IConfig");
    if (qualificado.match(codigo).hasMatch()) problemas << arquivo + QStringLiteral(" usa ::Config");

    const QList<TBloco> blocos = BlocosDe(codigo);
    QSet<qsizetype> declaracoes;
    QList<int> blocosComLocal;
    QList<qsizetype> posicoesLocais;
    for (auto it = DeclaracaoDoMembro().globalMatch(codigo); it.hasNext();) {
        const qsizetype pos = it.next().capturedStart(1);
        declaracoes.insert(pos);
        blocosComLocal << DonoDe(blocos, pos);
        posicoesLocais << pos;
    }
    for (auto it = uso.globalMatch(codigo); it.hasNext();) {
        const qsizetype pos = it.next().capturedStart();
        if (declaracoes.contains(pos)) continue;
        QList<int> envolventes;
        for (int k = DonoDe(blocos, pos); k >= 0; k = blocos[k].Pai) envolventes << k;
        bool alcancado = false;
        for (int k : envolventes) {
            QSet<QString> vistas;
            const QString classe = ClasseDoBloco(blocos[k].Cabeca).Nome;
            if (!classe.isEmpty() && classes.TemMembro(classe, vistas)) {
                alcancado = true;
                break;
            }
        }
        for (int i = 0; !alcancado && i < posicoesLocais.size(); ++i)
            alcancado = posicoesLocais[i] < pos && envolventes.contains(blocosComLocal[i]);
        if (!alcancado)
            problemas << QStringLiteral("%1:%2 usa o Config global").arg(arquivo).arg(codigo.left(pos).count('\n') + 1);
    }
    problemas.removeDuplicates();
    return problemas;
}

QStringList ProblemasDoTrecho(const QString& arquivo, const QString& trecho)
{
    const QString codigo = SoCodigo(trecho);
    TClasses classes;
    classes.Le(codigo);
    return Problemas(classes, arquivo, codigo);
}

} // namespace

TEST(ConfigPapeis, ConferenciaDeTrechos)
{
    const struct {
        const char* arquivo;
        const char* trecho;
        bool aceito;
    } casos[] = {
        // o global inteiro numa função livre, num método sem o membro, pelo nome qualificado
        {"pos/model.x.cpp", "int f() { return Config->GetTerminal(); }", false},
        {"pos/model.x.cpp", "bool f() { return Config && Config->GetNFAtiva65(); }", false},
        {"data/QuorDB.cpp", "TParametros f() { TParametros p; if (!Config) return p; return p; }", false},
        {"pos/model.x.cpp", "class TX { void f(); }; void TX::f() { Config->GetTerminal(); }", false},
        {"pos/model.x.cpp",
         "class TX { TConfigPapeis<IConfigSessao> Config; }; int g() { return Config->GetTerminal(); }", false},
        {"pos/model.x.cpp", "void f() { int x = ::Config->GetTerminal(); }", false},
        {"pos/model.x.cpp",
         "class TX { TConfigPapeis<IConfigSessao> Config; }; void f(int x = TX::Padrao()) { Config->GetTerminal(); }",
         false},
        {"masterdata/view.x.cpp", "void f() { auto c = Config.get(); }", false},
        // a interface inteira, mesmo sem o global
        {"data/QuorDB.cpp", "void f(IConfig& c) { c.GetTerminal(); }", false},
        {"bridge/QuorDox.cpp", "std::shared_ptr<IConfig> c;", false},
        // local declarado num bloco que já fechou, ou depois do uso
        {"pos/model.x.cpp", "void f() { { const TConfigPapeis<IConfigSessao> Config; } Config->GetTerminal(); }",
         false},
        {"pos/model.x.cpp", "void f() { Config->GetTerminal(); const TConfigPapeis<IConfigSessao> Config; }", false},
        // no alcance de um TConfigPapeis: aceito
        {"pos/model.x.cpp", "int f() { const TConfigPapeis<IConfigSessao> Config; return Config->GetTerminal(); }",
         true},
        {"pos/model.x.cpp",
         "int f(bool b) { const TConfigPapeis<IConfigSessao> Config; if (b) { return [&] { return "
         "Config->GetTerminal(); }(); } return 0; }",
         true},
        {"pos/model.x.cpp",
         "class TX { public: explicit TX(std::shared_ptr<IConfigSessao> s) : Config(std::move(s)) {}\n"
         "int T() { return Config->GetTerminal(); }\nprivate: TConfigPapeis<IConfigSessao> Config; };",
         true},
        {"pos/model.x.cpp",
         "class TX final : public TBase { void f(); TConfigPapeis<IConfigSessao, IConfigEmpresa> Config; };\n"
         "TX::TX(std::shared_ptr<IConfigSessao> s) : Config(std::move(s), nullptr) {}\n"
         "void TX::f() { if (Config) Config->GetTerminal(); }",
         true},
        {"restaurant/view.x.cpp",
         "class TBase : public TPadraoView { protected: TConfigPapeis<IConfigSessao> Config; };\n"
         "class TFilha : public TBase { void f(); };\nvoid TFilha::f() { Config->GetTerminal(); }",
         true},
        {"data/QuorDB.cpp",
         "bool f() { const std::shared_ptr<IConfigBanco> c = PapelDoConfig<IConfigBanco>(); return c != nullptr; }",
         true},
        // outro objeto com um membro Config, comentários e textos: aceito
        {"pos/model.x.cpp", "void f(TOpcoes& o) { o.Config = 1; p->Config = 2; TOpcoes::Config x; }", true},
        {"pos/model.x.cpp", "// Config->GetTerminal() e IConfig\nauto s = \"Config.ini ::Config\"; /* IConfig */",
         true},
        // as configurações, o lar do global e a partida veem o objeto inteiro
        {"data/QuorConfig.cpp", "IConfig& f() { return *::Config; }", true},
        {"data/QuorCore.cpp", "std::shared_ptr<IConfig> Config; void IniciaConfig() { Config.reset(); }", true},
        {"app/view.principal.cpp", "void f() { Config->SetTerminal(1); }", true},
    };
    for (const auto& c : casos) {
        const QStringList p = ProblemasDoTrecho(QString::fromUtf8(c.arquivo), QString::fromUtf8(c.trecho));
        EXPECT_EQ(p.isEmpty(), c.aceito) << c.arquivo << ": " << c.trecho << "\n" << qPrintable(p.join('\n'));
    }
}

// O problema aponta a linha do arquivo, com comentários de várias linhas,
// textos crus e inclusões no caminho.
TEST(ConfigPapeis, ProblemaDizALinhaDoArquivo)
{
    const QString trecho = QStringLiteral("#include \"data/QuorCore.h\"\n"
                                          "\n"
                                          "/* um comentário\n"
                                          "   de duas linhas */\n"
                                          "auto sql = R\"(SELECT 1\nFROM T)\";\n"
                                          "int f() { return Config->GetTerminal(); }\n");
    EXPECT_EQ(ProblemasDoTrecho(QStringLiteral("pos/model.x.cpp"), trecho),
              QStringList{QStringLiteral("pos/model.x.cpp:7 usa o Config global")});
}

// Todo o programa: nenhum arquivo fora das configurações e da partida chega
// ao objeto inteiro.
TEST(ConfigPapeis, NinguemForaDaPartidaVeOConfigInteiro)
{
    const QStringList arquivos = ArquivosDoPrograma();
    ASSERT_FALSE(arquivos.isEmpty()) << "o CMake escreve camadas.txt na pasta da montagem";
    QHash<QString, QString> codigos;
    TClasses classes;
    for (const QString& a : arquivos) {
        QFile fonte(PastaFontes() + QLatin1Char('/') + a);
        ASSERT_TRUE(fonte.open(QIODevice::ReadOnly)) << qPrintable(a);
        const QString codigo = SoCodigo(QString::fromUtf8(fonte.readAll()));
        classes.Le(codigo);
        codigos.insert(a, codigo);
    }
    QStringList problemas;
    for (auto it = codigos.cbegin(); it != codigos.cend(); ++it) problemas << Problemas(classes, it.key(), it.value());
    problemas.sort();
    problemas.removeDuplicates();
    EXPECT_TRUE(problemas.isEmpty())
        << "Fora das configurações e da partida, cada classe lê os seus papéis por um membro TConfigPapeis<...> "
           "Config e cada função livre por um TConfigPapeis local ou por PapelDoConfig<Papel>():\n"
        << qPrintable(problemas.join(QLatin1Char('\n')));

    // A mesma conferência num arquivo de verdade: uma função livre a mais que
    // lê o global aparece com a sua linha; com o papel local, não.
    const QString caixa = QStringLiteral("pos/view.caixa.cpp");
    ASSERT_TRUE(codigos.contains(caixa));
    ASSERT_TRUE(Problemas(classes, caixa, codigos.value(caixa)).isEmpty());
    const QString errado = codigos.value(caixa) +
                           QStringLiteral("\nnamespace {\nint TerminalAtual() { return Config->GetTerminal(); }\n}\n");
    const QStringList achados = Problemas(classes, caixa, errado);
    ASSERT_EQ(achados.size(), 1) << qPrintable(achados.join('\n'));
    EXPECT_EQ(achados.first(), QStringLiteral("%1:%2 usa o Config global").arg(caixa).arg(errado.count('\n') - 1));
    const QString certo =
        codigos.value(caixa) + QStringLiteral("\nnamespace {\nint TerminalAtual() { const TConfigPapeis<IConfigSessao> "
                                              "Config; return Config->GetTerminal(); }\n}\n");
    EXPECT_TRUE(Problemas(classes, caixa, certo).isEmpty());
}

}  // namespace config_papeis_test
